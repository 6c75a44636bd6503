/*
 * Slides a window over a text, reusing bytes already held and copying in only the rest.
 */
#include "ferrox/manifest/TextWindow.hpp"

#include <algorithm>
#include <cstring>

namespace quick_read {

bool TextWindow::Load(std::size_t offset) {
  const bool inside = offset >= base && offset < base + length;
  const std::size_t kept = inside ? base + length - offset : 0;
  if (buffer.size() < room) buffer.resize(room);
  if (inside) std::memmove(buffer.data(), buffer.data() + (offset - base), kept);
  base = offset;
  // The offset must not pass textSize, or this unsigned subtraction wraps.
  length = std::min(room, textSize - offset);
  // With 8 bytes held from 0, loading at 6 keeps 2 and copies from 8.
  return kept >= length ||
         copy(offset + kept, buffer.data() + kept, length - kept) == length - kept;
}

}  // namespace quick_read
