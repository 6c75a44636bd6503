#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/codegen/TextBuffer.hpp"
#include "ferrox/records/ComponentRecords.hpp"

// Renders the generated source as it is fed: the prologue at construction,
// then a NewInstance_/DeleteInstance_ pair per component added. With a sink
// the text goes on in pieces and is never held whole; without one it is
// kept for TakeText.
class FactorySourceWriter {
 public:
  // Hands a piece of text to its destination.
  using Sink = std::function<void(std::string_view piece)>;
  // About a megabyte: large enough that writing it costs little per byte,
  // small enough to stay in cache and never to fault in fresh pages.
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

  // Pieces end at a line end once they hold pieceSize bytes (a longer line
  // stays whole). Without a sink the text is kept whole.
  FactorySourceWriter(const std::vector<std::string>& headers, Sink sink,
                      std::size_t pieceSize = kPieceSize);

  void Add(const ComponentView& component);
  // Hands the rest of the text to the sink.
  void Finish();
  // The whole text, when there is no sink.
  std::string TakeText() &&;

 private:
  void WritePrologue(const std::vector<std::string>& headers);
  void WriteCreationFunction(const ComponentView& component);
  void WriteBinders(const ComponentView& component);
  // Appends the filled template and ends the line.
  void WriteLine(const Template& pieces, std::initializer_list<std::string_view> values);
  void EndLine();

  Sink sink;
  std::size_t pieceSize;
  TextBuffer text;
  // A component's composed names, kept with their room from one to the next.
  TextBuffer id;
  TextBuffer services;
  TextBuffer referenceInterfaces;
};

// Renders the whole generated source in its constructor: the prologue, then
// a NewInstance_/DeleteInstance_ pair per component, in list order.
class FactorySourceGenerator {
 public:
  // Takes its own copies; callers done with their lists may move them in.
  FactorySourceGenerator(std::vector<std::string> headers, std::vector<ComponentSpec> components);

  std::string GetSource() const;
  // The text itself, for a caller done with the generator; saves a copy of
  // what may be a very large text.
  std::string TakeSource() &&;

 private:
  std::vector<std::string> headers;
  std::vector<ComponentSpec> components;
  std::string text;
};
