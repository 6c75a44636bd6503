#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "ferrox/platform/Platform.hpp"

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
  return std::vector<std::string>(argv, argv + argc);
}

namespace {

FileStatus StatusFrom(const struct stat& status) {
  FileStatus file;
  file.kind = S_ISREG(status.st_mode)   ? FileStatus::Kind::kRegular
              : S_ISDIR(status.st_mode) ? FileStatus::Kind::kDirectory
                                        : FileStatus::Kind::kOther;
  file.size = static_cast<std::uint64_t>(status.st_size);
  file.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
  file.owner = status.st_uid;
  file.group = status.st_gid;
#ifdef __APPLE__
  file.accessed = {status.st_atimespec.tv_sec, status.st_atimespec.tv_nsec};
  file.modified = {status.st_mtimespec.tv_sec, status.st_mtimespec.tv_nsec};
#else
  file.accessed = {status.st_atim.tv_sec, status.st_atim.tv_nsec};
  file.modified = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
#endif
  return file;
}

// A call interrupted by a signal that ferrox lets pass is made again.
template <typename Call>
auto Retried(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

std::optional<FileStatus> SystemFileSystem::Status(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return StatusFrom(status);
}

std::optional<FileStatus> SystemFileSystem::Status(Handle file) {
  struct stat status {};
  if (::fstat(file, &status) != 0) return std::nullopt;
  return StatusFrom(status);
}

std::optional<std::string> SystemFileSystem::LinkTarget(const std::string& path) {
  std::string link(std::size_t{256}, '\0');
  for (;;) {
    const ssize_t size = ::readlink(path.c_str(), &link[0], link.size());
    if (size < 0) return std::nullopt;
    if (static_cast<std::size_t>(size) < link.size()) {
      link.resize(static_cast<std::size_t>(size));
      return link;
    }
    link.resize(link.size() * 2);
  }
}

FileSystem::Handle SystemFileSystem::Open(const std::string& path, unsigned flags) {
  int mode = (flags & kRead) != 0 && (flags & kWrite) != 0 ? O_RDWR
             : (flags & kWrite) != 0                       ? O_WRONLY
                                                           : O_RDONLY;
  if ((flags & kCreate) != 0) mode |= O_CREAT;
  if ((flags & kExclusive) != 0) mode |= O_EXCL;
  return Retried([&] { return ::open(path.c_str(), mode | O_CLOEXEC, 0666); });
}

long long SystemFileSystem::Read(Handle file, char* into, std::size_t size) {
  return Retried([&] { return ::read(file, into, size); });
}

long long SystemFileSystem::Write(Handle file, const char* data, std::size_t size) {
  return Retried([&] { return ::write(file, data, size); });
}

bool SystemFileSystem::Seek(Handle file, std::uint64_t offset) {
  return ::lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool SystemFileSystem::Truncate(Handle file, std::uint64_t length) {
  return Retried([&] { return ::ftruncate(file, static_cast<off_t>(length)); }) == 0;
}

bool SystemFileSystem::SetOwner(Handle file, std::uint32_t owner) {
  return ::fchown(file, owner, static_cast<gid_t>(-1)) == 0;
}

bool SystemFileSystem::SetGroup(Handle file, std::uint32_t group) {
  return ::fchown(file, static_cast<uid_t>(-1), group) == 0;
}

bool SystemFileSystem::SetMode(Handle file, std::uint32_t mode) {
  return ::fchmod(file, static_cast<mode_t>(mode)) == 0;
}

bool SystemFileSystem::SetTimes(Handle file, FileTime accessed, FileTime modified) {
  // time_t and the nanoseconds are 32 bits wide on some 32-bit systems.
  const auto asTimespec = [](FileTime time) {
    struct timespec converted {};
    converted.tv_sec = static_cast<time_t>(time.seconds);
    converted.tv_nsec = static_cast<decltype(converted.tv_nsec)>(time.nanoseconds);
    return converted;
  };
  const struct timespec times[2] = {asTimespec(accessed), asTimespec(modified)};
  return ::futimens(file, times) == 0;
}

// A close interrupted by a signal has closed the descriptor on Linux: it
// is never made again.
bool SystemFileSystem::Close(Handle file) { return ::close(file) == 0; }

bool SystemFileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool SystemFileSystem::Exchange(const std::string& one, const std::string& other) {
#ifdef RENAME_EXCHANGE
  return ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
#else
  (void)one;
  (void)other;
  return false;
#endif
}

bool SystemFileSystem::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::uint64_t SystemFileSystem::ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

namespace {

// A signal handler reaches nothing but the process's own state, so what it
// undoes is kept here. kind is published last: the handler reads the rest
// only after it.
enum UndoKind : int { kUndoNothing, kUndoRemove, kUndoRestore };
struct SignalUndo {
  std::atomic<int> kind{kUndoNothing};
  const char* path = nullptr;
  int file = -1;
  const char* bytes = nullptr;
  std::size_t size = 0;
};
SignalUndo undo;
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
bool handlersInstalled = false;

extern "C" void UndoAndEnd(int signal) {
  switch (undo.kind.exchange(kUndoNothing)) {
    case kUndoRemove:
      ::unlink(undo.path);
      break;
    case kUndoRestore:
      for (std::size_t done = 0; done < undo.size;) {
        const ssize_t wrote =
            ::pwrite(undo.file, undo.bytes + done, undo.size - done, static_cast<off_t>(done));
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
      }
      // Nothing is left to do should it fail; glibc's fortified headers
      // refuse a plain cast to void of the result.
      if (::ftruncate(undo.file, static_cast<off_t>(undo.size)) != 0) break;
      break;
    default:
      break;
  }
  // SA_RESETHAND put the default action back: raised again, the signal
  // ends the process as soon as this returns, with its usual status.
  ::raise(signal);
}

void InstallHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  struct sigaction action {};
  action.sa_handler = UndoAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : kEndingSignals) {
    struct sigaction before {};
    if (::sigaction(signal, &action, &before) != 0) continue;
    // Ignored by the caller, as nohup or a shell's background job leaves
    // it: it is not meant to end the run.
    if (before.sa_handler == SIG_IGN) ::sigaction(signal, &before, nullptr);
  }
}

}  // namespace

void SystemFileSystem::OnSignalRemove(const std::string& path) {
  undo.kind.store(kUndoNothing);
  undo.path = path.c_str();
  undo.kind.store(kUndoRemove);
  InstallHandlers();
}

void SystemFileSystem::OnSignalRestore(Handle file, std::string_view bytes) {
  undo.kind.store(kUndoNothing);
  undo.file = file;
  undo.bytes = bytes.data();
  undo.size = bytes.size();
  undo.kind.store(kUndoRestore);
  InstallHandlers();
}

void SystemFileSystem::OnSignalNothing() { undo.kind.store(kUndoNothing); }
