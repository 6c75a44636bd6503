#include "ferrox/manifest/TextWindow.hpp"

#include <algorithm>
#include <cstring>

namespace quick_read {

void TextWindow::Hold(std::size_t offset, std::size_t ahead) {
  if (ended || HeldFrom(offset) >= ahead) return;
  // What is still wanted moves to the buffer's start. The window is kept
  // several times the text a reader asks to have ahead, so this copies a
  // small part of the text.
  const std::size_t kept = HeldFrom(offset);
  std::memmove(buffer.data(), At(offset), kept);
  base = offset;
  length = kept;
  if (buffer.size() < ahead) buffer.resize(std::max(ahead, 2 * buffer.size()));
  while (length < ahead) {
    const std::size_t got = text.Read(buffer.data() + length, buffer.size() - length);
    if (got == 0) {
      ended = true;
      return;
    }
    length += got;
  }
}

}  // namespace quick_read
