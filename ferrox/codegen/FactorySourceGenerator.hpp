#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/manifest/ComponentRecords.hpp"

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

  // Hands a piece of text to its destination.
  using Sink = std::function<void(std::string_view piece)>;
  // About a megabyte: large enough that writing it costs little per byte,
  // small enough to stay in cache and never to fault in fresh pages.
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

  // Renders the same text as the constructor, without ever holding it
  // whole: sink receives it in order, in pieces that end at a line end
  // once they hold pieceSize bytes (a longer line stays whole).
  static void Stream(std::vector<std::string> headers, std::vector<ComponentSpec> components,
                     const Sink& sink, std::size_t pieceSize = kPieceSize);

 private:
  FactorySourceGenerator(std::vector<std::string> headers, std::vector<ComponentSpec> components,
                         const Sink* sink, std::size_t pieceSize);
  void EndLine();
  void WritePrologue();
  void WriteFactoryFunctions();
  void WriteFactoryFunction(const ComponentSpec& component);
  void Write(std::string_view piece);
  void WriteFilled(std::string_view templateText, std::string_view value);

  std::vector<std::string> headers;
  std::vector<ComponentSpec> components;
  const Sink* sink = nullptr;  // none: the text is kept whole
  std::size_t pieceSize = 0;
  std::string text;
};
