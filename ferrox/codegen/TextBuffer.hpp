#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// Text that grows at its end, for the writer's many short appends: the room
// is checked inline and the bytes copied, with none of std::string's
// bookkeeping per append. Its storage is a string, so the text can be taken
// without a copy.
class TextBuffer {
 public:
  // Takes storage's room, not its text.
  explicit TextBuffer(std::string storage = {}) : text(std::move(storage)) { text.clear(); }

  void append(std::string_view piece) {
    const std::size_t size = piece.size();
    if (size == 0) return;
    if (size > text.size() - length) MakeRoom(size);
    std::memcpy(&text[0] + length, piece.data(), size);
    length += size;
  }

  std::size_t size() const { return length; }
  std::size_t capacity() const { return text.capacity(); }
  std::string_view view() const { return std::string_view(text.data(), length); }
  void clear() { length = 0; }
  void reserve(std::size_t size) { text.reserve(size); }
  std::string Take() && {
    text.resize(length);
    return std::move(text);
  }

 private:
  // Doubles, so appends cost amortised constant time, within the room
  // reserved while that is enough: only bytes about to be written are
  // cleared first, and a reserved buffer is never moved. It starts small:
  // some buffers, a component's identifier, stay a few dozen bytes, and
  // a fresh page of memory costs more than the copies of growing.
  void MakeRoom(std::size_t more) {
    std::size_t size = std::max({length + more, 2 * text.size(), std::size_t{256}});
    if (length + more <= text.capacity()) size = std::min(size, text.capacity());
    text.resize(size);
  }

  std::string text;
  std::size_t length = 0;
};
