#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What differs between the systems ferrox runs on, as primitives with one
// implementation per system (PlatformPosix.cpp, PlatformWindows.cpp, which
// the build picks); every rule built on them lives above, once. Paths and
// arguments are UTF-8 on every system.

// The program's arguments, program name first, as UTF-8 text: on Windows
// they are taken from the wide command line, not the narrow code page.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

// What a path or an open file is.
struct FileStatus {
  enum class Kind { kRegular, kDirectory, kOther };  // other: a device, FIFO, socket
  Kind kind = Kind::kOther;
  std::uint64_t size = 0;
  std::uint32_t mode = 0;  // the permission bits, set-ID and sticky bits among them
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  FileTime accessed;
  FileTime modified;
};

// The file system as a run sees it. A handle is negative when there is
// none. Every call reports its failure in its result and never raises, so
// that the caller decides what a failure means.
class FileSystem {
 public:
  using Handle = int;
  // Open's flags, as open(2) has them. Files are opened in binary mode.
  enum : unsigned {
    kRead = 1,
    kWrite = 2,
    kCreate = 4,     // mode 0666 less the umask
    kExclusive = 8,  // with kCreate: fails where the path names anything
  };

  virtual ~FileSystem() = default;

  // What the path names, its symbolic links followed.
  virtual std::optional<FileStatus> Status(const std::string& path) = 0;
  virtual std::optional<FileStatus> Status(Handle file) = 0;
  // What a symbolic link holds; none where the path names no link.
  virtual std::optional<std::string> LinkTarget(const std::string& path) = 0;

  virtual Handle Open(const std::string& path, unsigned flags) = 0;
  // Bytes read, 0 at the end, -1 on a failure.
  virtual long long Read(Handle file, char* into, std::size_t size) = 0;
  // Bytes written, -1 on a failure; may be fewer than given.
  virtual long long Write(Handle file, const char* data, std::size_t size) = 0;
  virtual bool Seek(Handle file, std::uint64_t offset) = 0;
  virtual bool Truncate(Handle file, std::uint64_t length) = 0;
  virtual bool SetOwner(Handle file, std::uint32_t owner) = 0;
  virtual bool SetGroup(Handle file, std::uint32_t group) = 0;
  virtual bool SetMode(Handle file, std::uint32_t mode) = 0;
  virtual bool SetTimes(Handle file, FileTime accessed, FileTime modified) = 0;
  virtual bool Close(Handle file) = 0;

  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Swaps what two paths name; false where the system cannot.
  virtual bool Exchange(const std::string& one, const std::string& other) = 0;
  virtual bool Remove(const std::string& path) = 0;

  virtual std::uint64_t ProcessId() = 0;

  // What SIGINT, SIGTERM or SIGHUP undoes before it ends the process as it
  // would have: removing a path, or writing bytes back over the start of
  // an open file and cutting it to their length; one at a time, until
  // Nothing. A signal the caller ignores stays ignored. The path and the
  // bytes must stay as given until then. Windows has no such signal.
  virtual void OnSignalRemove(const std::string& path) = 0;
  virtual void OnSignalRestore(Handle file, std::string_view bytes) = 0;
  virtual void OnSignalNothing() = 0;
};

// The running system's.
class SystemFileSystem final : public FileSystem {
 public:
  std::optional<FileStatus> Status(const std::string& path) override;
  std::optional<FileStatus> Status(Handle file) override;
  std::optional<std::string> LinkTarget(const std::string& path) override;
  Handle Open(const std::string& path, unsigned flags) override;
  long long Read(Handle file, char* into, std::size_t size) override;
  long long Write(Handle file, const char* data, std::size_t size) override;
  bool Seek(Handle file, std::uint64_t offset) override;
  bool Truncate(Handle file, std::uint64_t length) override;
  bool SetOwner(Handle file, std::uint32_t owner) override;
  bool SetGroup(Handle file, std::uint32_t group) override;
  bool SetMode(Handle file, std::uint32_t mode) override;
  bool SetTimes(Handle file, FileTime accessed, FileTime modified) override;
  bool Close(Handle file) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Exchange(const std::string& one, const std::string& other) override;
  bool Remove(const std::string& path) override;
  std::uint64_t ProcessId() override;
  void OnSignalRemove(const std::string& path) override;
  void OnSignalRestore(Handle file, std::string_view bytes) override;
  void OnSignalNothing() override;
};
