#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

namespace {

// Reads the descriptor's text from offset to its end onto what buffer holds.
bool ReadToEnd(int descriptor, std::string& buffer, off_t offset) {
  for (;;) {
    if (buffer.size() == buffer.capacity()) buffer.reserve(buffer.size() * 2 + (1 << 16));
    const std::size_t used = buffer.size();
    buffer.resize(buffer.capacity());
    const ssize_t got = offset < 0 ? ::read(descriptor, &buffer[used], buffer.size() - used)
                                   : ::pread(descriptor, &buffer[used], buffer.size() - used,
                                             offset + static_cast<off_t>(used));
    buffer.resize(used + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
  }
}

}  // namespace

FileContent::FileContent(const std::string& path, std::size_t partlyFrom) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return;
  }
  status_ = Status::kRead;
  const auto fileSize = static_cast<std::size_t>(status.st_size);
  if (S_ISREG(status.st_mode) && fileSize >= partlyFrom && fileSize > 0) {
    // Room for the whole text that costs nothing where it is not written:
    // pages never touched are never made. A mapping of the file itself
    // would end the process at a read of a page the file no longer holds.
    void* room = ::mmap(nullptr, fileSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room != MAP_FAILED) {
      mapping_ = room;
      data_ = static_cast<const char*>(room);
      size_ = fileSize;
      descriptor_ = descriptor;
      // A copy that comes up short leaves zeros, which no walk reads as a
      // manifest.
      const std::size_t edge = std::min(fileSize, kEdgeSize);
      CopyOut(0, static_cast<char*>(room), edge);
      CopyOut(fileSize - edge, static_cast<char*>(room) + fileSize - edge, edge);
      return;
    }
  }
  // A byte more than the file holds, so the read that finds its end needs
  // no larger buffer.
  if (S_ISREG(status.st_mode)) buffer_.reserve(fileSize + 1);
  if (!ReadToEnd(descriptor, buffer_, -1)) status_ = Status::kNotRead;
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

std::string_view FileContent::WholeText() {
  if (descriptor_ < 0) return text();
  ::munmap(mapping_, size_);
  mapping_ = nullptr;
  buffer_.reserve(size_ + 1);
  AdviseLargeBuffer(buffer_.data(), buffer_.capacity());
  if (!ReadToEnd(descriptor_, buffer_, 0)) status_ = Status::kNotRead;
  ::close(descriptor_);
  descriptor_ = -1;
  data_ = buffer_.data();
  size_ = buffer_.size();
  return text();
}

namespace {

// What a signal that ends the run removes, while an output is being
// written. A handler reaches nothing but state of the process's own, so
// this is kept here: the path, and the actions it replaced.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
std::atomic<char*> removedOnSignal{nullptr};
struct sigaction replacedActions[kEndingCount];
bool replaced[kEndingCount] = {};
static_assert(std::atomic<char*>::is_always_lock_free, "read by a signal handler");

extern "C" void RemoveAndEnd(int signal) {
  char* const path = removedOnSignal.exchange(nullptr);
  if (path != nullptr) ::unlink(path);
  // SA_RESETHAND put the default action back: raised again, the signal
  // ends the process as soon as this returns, with its usual status.
  ::raise(signal);
}

void RemoveOnSignal(const std::string& path) {
  char* const copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  delete[] removedOnSignal.exchange(copy);
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kEndingCount; ++i) {
    if (replaced[i] || ::sigaction(kEndingSignals[i], nullptr, &replacedActions[i]) != 0) continue;
    // A signal the caller ignores, as a shell does for a job in the
    // background, stays ignored: it is not meant to end the run.
    if (replacedActions[i].sa_handler == SIG_IGN) continue;
    replaced[i] = ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

void KeepOnSignal() {
  char* const path = removedOnSignal.exchange(nullptr);
  for (std::size_t i = 0; i < kEndingCount; ++i) {
    if (replaced[i]) ::sigaction(kEndingSignals[i], &replacedActions[i], nullptr);
    replaced[i] = false;
  }
  delete[] path;
}

// The file a path names once its symbolic links are followed: the one to
// replace, with the link left as it is. A link to nothing names the file
// it would create.
std::string FollowLinks(std::string path) {
  // As many as the system itself follows.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string link(std::size_t{256}, '\0');
    for (;;) {
      const ssize_t size = ::readlink(path.c_str(), &link[0], link.size());
      if (size < 0) return path;
      if (static_cast<std::size_t>(size) < link.size()) {
        link.resize(static_cast<std::size_t>(size));
        break;
      }
      link.resize(link.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    path =
        link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return path;
}

// A new file beside target, named after it but hidden and without its
// extension, so that no build takes it for a source: a negative
// descriptor when none can be made there.
int CreateTemporary(const std::string& target, std::string* name) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = "." + target.substr(slash + 1) + ".ferrox-" + std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = folder + base + "-" + std::to_string(attempt);
    // Named to the handler before it exists, so no signal leaves it.
    RemoveOnSignal(*name);
    // Mode 0666 less the umask, as a new output file gets.
    const int descriptor = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

WritableFile Open(const std::string& path, bool inPlace) {
  WritableFile file;
  file.target = FollowLinks(path);
  struct stat status {};
  // A FIFO is not even opened: its reader would see an end.
  if (!inPlace && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return file;
  // Opened first as it would be written in place, so that a path that
  // cannot be written fails here as it always has, a read-only file
  // among them, though its folder would take a new one.
  int existing = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (inPlace ? 0 : O_NONBLOCK));
  if (existing >= 0 && (::fstat(existing, &status) != 0 || !S_ISREG(status.st_mode))) {
    if (inPlace) {
      file.descriptor = existing;  // a device or FIFO, written as it is
    } else {
      ::close(existing);
    }
    return file;
  }
  if (existing < 0 && errno != ENOENT) return file;
  file.descriptor = CreateTemporary(file.target, &file.temporary);
  if (file.descriptor >= 0) {
    if (existing >= 0) {
      // The replacement keeps the file's owner where it may, and its mode;
      // the owner first, since a change of owner clears some mode bits.
      if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) {
        (void)::fchown(file.descriptor, status.st_uid, status.st_gid);
      }
      (void)::fchmod(file.descriptor, status.st_mode & 07777);
      ::close(existing);
      file.replaces = true;
    }
    file.regular = true;
    return file;
  }
  file.temporary.clear();
  if (!inPlace) {
    if (existing >= 0) ::close(existing);
    KeepOnSignal();
    return file;
  }
  // No new file in that folder: the file is written in place, as before.
  if (existing < 0) existing = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (existing < 0 || ::fstat(existing, &status) != 0) {
    if (existing >= 0) ::close(existing);
    KeepOnSignal();
    return file;
  }
  RemoveOnSignal(file.target);
  file.descriptor = existing;
  file.regular = S_ISREG(status.st_mode);
  file.size = static_cast<std::uint64_t>(status.st_size);
  return file;
}

}  // namespace

WritableFile OpenForWriting(const std::string& path) { return Open(path, true); }

WritableFile OpenStaged(const std::string& path) { return Open(path, false); }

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

bool CommitFile(const WritableFile& file) {
  bool committed = file.temporary.empty();
#ifdef RENAME_EXCHANGE
  // Exchanged where the system can, not renamed over: ext4 writes a file
  // out at once when it is renamed over another, which costs a build more
  // than all the rest of a small run. The old file, under the temporary's
  // name then, is removed below.
  bool exchanged = false;
  if (!committed && file.replaces) {
    exchanged = ::renameat2(AT_FDCWD, file.temporary.c_str(), AT_FDCWD, file.target.c_str(),
                            RENAME_EXCHANGE) == 0;
    committed = exchanged;
  }
#else
  const bool exchanged = false;
#endif
  if (!committed) committed = ::rename(file.temporary.c_str(), file.target.c_str()) == 0;
  if (exchanged || !committed) ::unlink(file.temporary.c_str());
  KeepOnSignal();
  return committed;
}

void DiscardFile(const WritableFile& file) {
  if (!file.temporary.empty()) {
    ::unlink(file.temporary.c_str());
  } else if (file.regular) {
    ::unlink(file.target.c_str());
  }
  KeepOnSignal();
}

namespace {

// A small file's text, such as one of the kernel's: empty when unreadable.
std::string SmallFileText(const std::string& path) {
  std::string text;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return text;
  if (!ReadToEnd(descriptor, text, -1)) text.clear();
  ::close(descriptor);
  return text;
}

// The processors a cgroup v2 quota leaves, counted up, along the process's
// cgroup and each one above it; 0 when none is set.
std::size_t CgroupQuota() {
  const std::string membership = SmallFileText("/proc/self/cgroup");
  // The v2 line: "0::/path".
  const std::size_t line = membership.rfind("0::/");
  if (line == std::string::npos || (line != 0 && membership[line - 1] != '\n')) return 0;
  std::string group = membership.substr(line + 3, membership.find('\n', line) - line - 3);
  std::size_t least = 0;
  for (;;) {
    const std::string limit = SmallFileText("/sys/fs/cgroup" + group + "/cpu.max");
    unsigned long long quota = 0;
    unsigned long long period = 0;
    if (std::sscanf(limit.c_str(), "%llu %llu", &quota, &period) == 2 && period > 0) {
      const auto processors = static_cast<std::size_t>((quota + period - 1) / period);
      if (least == 0 || processors < least) least = processors;
    }
    if (group.size() <= 1) return least;
    group.erase(std::max<std::size_t>(1, group.rfind('/')));
  }
}

}  // namespace

std::size_t ProcessorsAllowed() {
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
#ifdef CPU_COUNT
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (::sched_getaffinity(0, sizeof mask, &mask) == 0) processors = CPU_COUNT(&mask);
#endif
  std::size_t allowed = processors > 0 ? static_cast<std::size_t>(processors) : 1;
  const std::size_t quota = CgroupQuota();
  if (quota > 0 && quota < allowed) allowed = quota;
  return std::max<std::size_t>(1, allowed);
}

std::uint64_t RegularFileSize(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

namespace {

bool IsFifo(int descriptor, struct stat* status) {
  return ::fstat(descriptor, status) == 0 && S_ISFIFO(status->st_mode);
}

}  // namespace

JobserverTokens::JobserverTokens(std::string_view makeflags) {
  // The last one counts, as for make itself; make before 4.2 said -fds.
  std::size_t at = std::string_view::npos;
  std::size_t length = 0;
  for (const std::string_view option :
       {std::string_view("--jobserver-auth="), std::string_view("--jobserver-fds=")}) {
    const std::size_t found = makeflags.rfind(option);
    if (found != std::string_view::npos && (at == std::string_view::npos || found > at)) {
      at = found;
      length = option.size();
    }
  }
  if (at == std::string_view::npos) return;
  std::string_view value = makeflags.substr(at + length);
  value = value.substr(0, value.find_first_of(" \t"));
  struct stat status {};
  if (value.substr(0, 5) == "fifo:") {
    const std::string path(value.substr(5));
    if (::stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_ = reader_ < 0 ? -1 : ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ownWriter_ = true;
  } else {
    int read = -1;
    int write = -1;
    char comma = 0;
    char rest = 0;
    if (std::sscanf(std::string(value).c_str(), "%d%c%d%c", &read, &comma, &write, &rest) != 3 ||
        comma != ',' || read < 0 || write < 0) {
      return;
    }
    // Closed, or a file the recipe opened itself under that number, or not
    // the two ends of one pipe: no jobserver's.
    struct stat other {};
    if ((::fcntl(read, F_GETFL) & O_ACCMODE) != O_RDONLY ||
        (::fcntl(write, F_GETFL) & O_ACCMODE) != O_WRONLY || !IsFifo(read, &status) ||
        !IsFifo(write, &other) || status.st_ino != other.st_ino || status.st_dev != other.st_dev) {
      return;
    }
    // A reader of its own that never waits: make's end is shared with make
    // and its other jobs, and stays as they set it.
    reader_ = ::open(("/proc/self/fd/" + std::to_string(read)).c_str(),
                     O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_ = write;
  }
  if (reader_ < 0 || writer_ < 0 || !IsFifo(reader_, &status)) {
    if (reader_ >= 0) ::close(reader_);
    if (ownWriter_ && writer_ >= 0) ::close(writer_);
    reader_ = writer_ = -1;
  }
}

JobserverTokens::~JobserverTokens() {
  for (std::size_t given = 0; given < held_.size();) {
    const ssize_t wrote = ::write(writer_, held_.data() + given, held_.size() - given);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    given += static_cast<std::size_t>(wrote);
  }
  if (reader_ >= 0) ::close(reader_);
  if (ownWriter_ && writer_ >= 0) ::close(writer_);
}

std::size_t JobserverTokens::Take(std::size_t wanted) {
  std::size_t taken = 0;
  while (reader_ >= 0 && taken < wanted) {
    char tokens[64];
    const ssize_t got = ::read(reader_, tokens, std::min(sizeof tokens, wanted - taken));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // none free: fewer threads, never a wait
    held_.append(tokens, static_cast<std::size_t>(got));
    taken += static_cast<std::size_t>(got);
  }
  return taken;
}
