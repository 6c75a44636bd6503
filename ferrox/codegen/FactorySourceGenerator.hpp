#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/codegen/TextBuffer.hpp"
#include "ferrox/records/ComponentRecords.hpp"

// The lines every generated source opens with: its includes, the headers
// given among them, and the framework's aliases.
void AppendPrologue(TextBuffer& text, const std::vector<std::string>& headers);

// Renders each component added as its NewInstance_/DeleteInstance_ pair,
// appended whole to the text given; one writer per thread.
class ComponentSourceWriter {
 public:
  void Add(TextBuffer& text, const ComponentView& component);

 private:
  void WriteCreationFunction(TextBuffer& text, const ComponentView& component);
  void WriteBinders(TextBuffer& text, const ComponentView& component);

  // A component's identifier, kept with its room from one to the next.
  TextBuffer id;
};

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
  static constexpr std::size_t kOutputPieceSize = std::size_t{1} << 20;

  // Pieces end after the prologue or a component once they hold pieceSize
  // bytes. Without a sink the text is kept whole.
  FactorySourceWriter(const std::vector<std::string>& headers, Sink sink,
                      std::size_t pieceSize = kOutputPieceSize);

  void Add(const ComponentView& component);
  // Hands the rest of the text to the sink.
  void Finish();
  // The whole text, when there is no sink.
  std::string TakeText() &&;

 private:
  void Flush();

  Sink sink;
  std::size_t pieceSize;
  TextBuffer text;
  ComponentSourceWriter components;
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
