#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/codegen/TextBuffer.hpp"
#include "ferrox/records/ComponentRecords.hpp"

// Renders the generated source: the prologue (its includes, the headers
// given among them, and the framework's aliases), then a
// NewInstance_/DeleteInstance_ pair per component, in order.
class FactorySourceGenerator {
 public:
  // Takes a piece of the text, in order.
  using Sink = std::function<void(std::string_view piece)>;
  // About a megabyte: large enough that writing it costs little per byte,
  // small enough to stay in cache and never to fault in fresh pages.
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

  // The whole text, rendered here and kept for GetSource.
  FactorySourceGenerator(const std::vector<std::string>& headers,
                         const std::vector<ComponentSpec>& components);
  // The text as it is rendered, handed to sink in pieces that end between
  // lines once they hold pieceSize bytes, so that it is never held whole:
  // the prologue now, each component as it is added, the rest at Finish.
  FactorySourceGenerator(const std::vector<std::string>& headers, Sink sink,
                         std::size_t pieceSize = kPieceSize);

  void Add(const ComponentSpec& component);
  void Finish();
  // The text not handed to a sink: without one, the whole of it.
  std::string GetSource() const;

 private:
  void WriteCreationFunction(const ComponentSpec& component);
  void WriteBinders(const ComponentSpec& component);
  void Flush();

  Sink sink;
  std::size_t pieceSize;
  TextBuffer text;
  // A component's identifier, kept with its room from one to the next.
  TextBuffer id;
};
