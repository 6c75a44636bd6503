#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

FileContent::FileContent(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return;
  }
  status_ = Status::kRead;
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    size_ = static_cast<std::size_t>(status.st_size);
    // Private and read-only: the text is what the file held when mapped.
    // Not populated up front: a large text is mostly read by copies, and
    // its mapped pages are touched only where a reader walks them.
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapped != MAP_FAILED) {
      mapping_ = mapped;
      data_ = static_cast<const char*>(mapped);
      descriptor_ = descriptor;
      return;
    }
    buffer_.reserve(size_);
    size_ = 0;
  }
  // Pipes, devices, and a file that could not be mapped: read to the end.
  for (;;) {
    if (buffer_.size() == buffer_.capacity()) buffer_.reserve(buffer_.size() * 2 + (1 << 16));
    const std::size_t room = buffer_.capacity() - buffer_.size();
    const std::size_t used = buffer_.size();
    buffer_.resize(used + room);
    const ssize_t got = ::read(descriptor, &buffer_[used], room);
    if (got < 0 && errno == EINTR) {
      buffer_.resize(used);
      continue;
    }
    buffer_.resize(used + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got == 0) break;
    if (got < 0) {
      status_ = Status::kNotRead;
      break;
    }
  }
  ::close(descriptor);
  data_ = buffer_.data();
  size_ = buffer_.size();
}

FileContent::~FileContent() {
  if (mapping_ != nullptr) ::munmap(mapping_, size_);
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t FileContent::CopyOut(std::size_t offset, char* into, std::size_t size) const {
  if (offset >= size_) return 0;
  size = std::min(size, size_ - offset);
  if (descriptor_ < 0) {
    std::memcpy(into, data_ + offset, size);
    return size;
  }
  std::size_t copied = 0;
  while (copied < size) {
    const ssize_t got =
        ::pread(descriptor_, into + copied, size - copied, static_cast<off_t>(offset + copied));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    copied += static_cast<std::size_t>(got);
  }
  return copied;
}

WritableFile OpenForWriting(const std::string& path) {
  WritableFile file;
  file.descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat status {};
  file.regular =
      file.descriptor >= 0 && ::fstat(file.descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (file.regular) file.size = static_cast<std::uint64_t>(status.st_size);
  return file;
}

std::size_t WriteSome(const WritableFile& file, const std::string_view* pieces, std::size_t count) {
  // Far below every system's IOV_MAX; the rest go in the next call.
  constexpr std::size_t kMostPieces = 64;
  iovec vectors[kMostPieces];
  const std::size_t used = std::min(count, kMostPieces);
  for (std::size_t i = 0; i < used; ++i) {
    vectors[i].iov_base = const_cast<char*>(pieces[i].data());
    vectors[i].iov_len = pieces[i].size();
  }
  for (;;) {
    const ssize_t written = ::writev(file.descriptor, vectors, static_cast<int>(used));
    if (written < 0 && errno == EINTR) continue;
    return written > 0 ? static_cast<std::size_t>(written) : 0;
  }
}

bool CutToLength(const WritableFile& file, std::uint64_t length) {
  return ::ftruncate(file.descriptor, static_cast<off_t>(length)) == 0;
}

bool CloseFile(const WritableFile& file) { return ::close(file.descriptor) == 0; }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }
