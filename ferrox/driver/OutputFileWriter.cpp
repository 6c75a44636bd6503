#include "ferrox/driver/OutputFileWriter.hpp"

#include <stdexcept>

#include "ferrox/platform/Platform.hpp"

namespace {

bool WriteAll(const WritableFile& file, const std::string& text) {
  const char* next = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t written = WriteSome(file, next, left);
    if (written == 0) return false;
    next += written;
    left -= written;
  }
  return true;
}

}  // namespace

void WriteOutputFile(const std::string& path, const std::string& text) {
  // An existing file is overwritten in place and then cut to the new length,
  // rather than truncated to zero first: the bytes that result are the same,
  // but on ext4 emptying a file that is then rewritten costs a forced flush
  // and a discard of its blocks, which builds running ferrox often pay for.
  const WritableFile file = OpenForWriting(path);
  if (file.descriptor < 0) throw std::runtime_error("Could not open out file at " + path);
  bool written = WriteAll(file, text);
  // Devices and FIFOs have no length to cut.
  if (written && file.regular) written = CutToLength(file, text.size());
  if (!CloseFile(file)) written = false;
  if (!written) {
    // No partial source may stay behind with a fresh timestamp; devices and
    // FIFOs are not ours to remove.
    if (file.regular) RemoveFile(path);
    throw std::runtime_error("Could not write out file at " + path);
  }
}
