#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ferrox/platform/Platform.hpp"

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
  return std::vector<std::string>(argv, argv + argc);
}

void AdviseLargeBuffer(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Smaller buffers gain too little to be worth the call.
  constexpr std::size_t kLargeBufferSize = std::size_t{8} << 20;
  // Only whole large pages inside the range can be backed by them.
  constexpr std::uintptr_t kPage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (begin + size) & ~(kPage - 1);
  // A refusal only costs speed.
  if (size >= kLargeBufferSize && last > first) {
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)size;
#endif
}

WritableFile OpenForWriting(const std::string& path) {
  WritableFile file;
  file.descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat status {};
  file.regular =
      file.descriptor >= 0 && ::fstat(file.descriptor, &status) == 0 && S_ISREG(status.st_mode);
  return file;
}

std::size_t WriteSome(const WritableFile& file, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t written = ::write(file.descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    return written > 0 ? static_cast<std::size_t>(written) : 0;
  }
}

bool CutToLength(const WritableFile& file, std::uint64_t length) {
  return ::ftruncate(file.descriptor, static_cast<off_t>(length)) == 0;
}

bool CloseFile(const WritableFile& file) { return ::close(file.descriptor) == 0; }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }
