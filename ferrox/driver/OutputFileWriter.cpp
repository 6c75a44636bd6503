#include "ferrox/driver/OutputFileWriter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

bool WriteAll(int fd, const std::string& text) {
  const char* next = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

void WriteOutputFile(const std::string& path, const std::string& text) {
  // An existing file is overwritten in place and then cut to the new length,
  // rather than truncated to zero first: the bytes that result are the same,
  // but on ext4 emptying a file that is then rewritten costs a forced flush
  // and a discard of its blocks, which builds running ferrox often pay for.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("Could not open out file at " + path);
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  bool written = WriteAll(fd, text);
  // Devices and FIFOs have no length to cut.
  if (written && regular) written = ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  if (::close(fd) != 0) written = false;
  if (!written) {
    // No partial source may stay behind with a fresh timestamp; devices and
    // FIFOs are not ours to remove.
    if (regular) ::unlink(path.c_str());
    throw std::runtime_error("Could not write out file at " + path);
  }
}
