#pragma once

#include <cstddef>
#include <vector>

#include "ferrox/manifest/QuickReader.hpp"

namespace quick_read {

// A text read a window at a time, each copied into a buffer it reuses: a
// reader of it touches only that buffer, never the text's own pages.
class TextWindow {
 public:
  TextWindow(const TextCopier& copier, std::size_t text, std::size_t size)
      : copy(copier), textSize(text), room(size) {}

  // Makes the buffer start at offset, keeping what it holds from there on;
  // false when the text could not be copied.
  bool Load(std::size_t offset);
  // Twice the room, from the next Load on.
  void Grow() { room *= 2; }

  const char* begin() const { return buffer.data(); }
  const char* end() const { return buffer.data() + length; }
  std::size_t Base() const { return base; }
  std::size_t Room() const { return room; }
  bool ReachesTextEnd() const { return base + length == textSize; }

 private:
  const TextCopier& copy;
  std::size_t textSize;
  std::size_t room;
  std::vector<char> buffer;
  std::size_t base = 0;
  std::size_t length = 0;
};

}  // namespace quick_read
