#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <climits>
#include <memory>

#include "ferrox/platform/Platform.hpp"

namespace {

std::string ToUtf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
  result.pop_back();  // the terminating NUL
  return result;
}

std::wstring ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, &result[0], size);
  return result;
}

FileStatus StatusFrom(const struct _stat64& status) {
  FileStatus file;
  const auto type = status.st_mode & _S_IFMT;
  file.kind = type == _S_IFREG   ? FileStatus::Kind::kRegular
              : type == _S_IFDIR ? FileStatus::Kind::kDirectory
                                 : FileStatus::Kind::kOther;
  file.size = static_cast<std::uint64_t>(status.st_size);
  file.mode = static_cast<std::uint32_t>(status.st_mode & 0777);
  file.accessed = {static_cast<std::int64_t>(status.st_atime), 0};
  file.modified = {static_cast<std::int64_t>(status.st_mtime), 0};
  return file;
}

// The C runtime takes at most INT_MAX bytes a call.
unsigned Chunk(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<unsigned>(size); }

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> wide(
      ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(ToUtf8(wide.get()[i]));
  return args;
}

std::optional<FileStatus> SystemFileSystem::Status(const std::string& path) {
  struct _stat64 status {};
  if (::_wstat64(ToWide(path).c_str(), &status) != 0) return std::nullopt;
  return StatusFrom(status);
}

std::optional<FileStatus> SystemFileSystem::Status(Handle file) {
  struct _stat64 status {};
  if (::_fstat64(file, &status) != 0) return std::nullopt;
  return StatusFrom(status);
}

// Links are followed by the system itself, and replaced as the files
// they are.
std::optional<std::string> SystemFileSystem::LinkTarget(const std::string&) { return std::nullopt; }

FileSystem::Handle SystemFileSystem::Open(const std::string& path, unsigned flags) {
  int mode = (flags & kRead) != 0 && (flags & kWrite) != 0 ? _O_RDWR
             : (flags & kWrite) != 0                       ? _O_WRONLY
                                                           : _O_RDONLY;
  if ((flags & kCreate) != 0) mode |= _O_CREAT;
  if ((flags & kExclusive) != 0) mode |= _O_EXCL;
  // Binary mode: every line feed stays one byte.
  return ::_wopen(ToWide(path).c_str(), mode | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

long long SystemFileSystem::Read(Handle file, char* into, std::size_t size) {
  return ::_read(file, into, Chunk(size));
}

long long SystemFileSystem::Write(Handle file, const char* data, std::size_t size) {
  return ::_write(file, data, Chunk(size));
}

bool SystemFileSystem::Seek(Handle file, std::uint64_t offset) {
  return ::_lseeki64(file, static_cast<__int64>(offset), SEEK_SET) >= 0;
}

bool SystemFileSystem::Truncate(Handle file, std::uint64_t length) {
  return ::_chsize_s(file, static_cast<__int64>(length)) == 0;
}

// Windows files have no owner or group of this kind, and the runtime's
// mode is the read-only bit alone, which a new file already has right.
bool SystemFileSystem::SetOwner(Handle, std::uint32_t) { return true; }
bool SystemFileSystem::SetGroup(Handle, std::uint32_t) { return true; }
bool SystemFileSystem::SetMode(Handle, std::uint32_t) { return true; }

bool SystemFileSystem::SetTimes(Handle file, FileTime accessed, FileTime modified) {
  struct __utimbuf64 times {};
  times.actime = static_cast<__time64_t>(accessed.seconds);
  times.modtime = static_cast<__time64_t>(modified.seconds);
  return ::_futime64(file, &times) == 0;
}

bool SystemFileSystem::Close(Handle file) { return ::_close(file) == 0; }

bool SystemFileSystem::Rename(const std::string& from, const std::string& to) {
  return ::MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool SystemFileSystem::Exchange(const std::string&, const std::string&) { return false; }

bool SystemFileSystem::Remove(const std::string& path) {
  return ::_wunlink(ToWide(path).c_str()) == 0;
}

std::uint64_t SystemFileSystem::ProcessId() { return static_cast<std::uint64_t>(::_getpid()); }

void SystemFileSystem::OnSignalRemove(const std::string&) {}
void SystemFileSystem::OnSignalRestore(Handle, std::string_view) {}
void SystemFileSystem::OnSignalNothing() {}
