#pragma once

#include <cstddef>
#include <vector>

namespace quick_read {

// A text read front to back, a part at a time.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // Copies the next bytes of the text into into, up to size: how many, 0
  // at its end. Raises with the run's message when the text cannot be read.
  virtual std::size_t Read(char* into, std::size_t size) = 0;
};

// The part of a text a reader is at, held in a buffer it reuses, so that a
// large text is never held whole. Offsets are the text's.
class TextWindow {
 public:
  TextWindow(TextSource& source, std::size_t room) : text(source), buffer(room) {}

  // Holds the text from offset on, at least ahead bytes of it or all the
  // rest. What lies before offset may be dropped: it is never asked for
  // again.
  void Hold(std::size_t offset, std::size_t ahead);

  const char* At(std::size_t offset) const { return buffer.data() + (offset - base); }
  const char* End() const { return buffer.data() + length; }
  std::size_t OffsetOf(const char* at) const {
    return base + static_cast<std::size_t>(at - buffer.data());
  }
  std::size_t HeldFrom(std::size_t offset) const { return base + length - offset; }
  bool ReachesTextEnd() const { return ended; }

 private:
  TextSource& text;
  std::vector<char> buffer;
  std::size_t base = 0;    // the offset of the buffer's first byte
  std::size_t length = 0;  // of the text held
  bool ended = false;
};

}  // namespace quick_read
