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
    if (size > text.size() - length) MakeRoom(size);
    char* to = &text[0] + length;
    const char* from = piece.data();
    // Most pieces are names and short words: copied by two moves of a
    // fixed width that overlap, not by a call that must first find the
    // width.
    if (size >= 4 && size <= 64) {
      if (size >= 32) {
        Move<32>(to, from);
        Move<32>(to + size - 32, from + size - 32);
      } else if (size >= 16) {
        Move<16>(to, from);
        Move<16>(to + size - 16, from + size - 16);
      } else if (size >= 8) {
        Move<8>(to, from);
        Move<8>(to + size - 8, from + size - 8);
      } else {
        Move<4>(to, from);
        Move<4>(to + size - 4, from + size - 4);
      }
    } else if (size != 0 && size < 4) {
      // One, two or three bytes: the first, the middle and the last.
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    } else {
      std::memcpy(to, from, size);
    }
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
  template <std::size_t kWidth>
  static void Move(char* to, const char* from) {
    char bytes[kWidth];
    std::memcpy(bytes, from, kWidth);
    std::memcpy(to, bytes, kWidth);
  }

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
