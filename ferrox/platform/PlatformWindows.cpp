#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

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

void AdviseLargeBuffer(void*, std::size_t) {}

// A mapped file cannot be cut short while mapped, so the mapping is the
// text, however large; a rewrite shows through, as in a copy made later.
FileContent::FileContent(const std::string& path, std::size_t) {
  // A directory does not open without FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE file = ::CreateFileW(ToWide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  status_ = Status::kRead;
  LARGE_INTEGER length{};
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &length) &&
      length.QuadPart > 0) {
    const HANDLE section = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* view = section != nullptr ? ::MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (section != nullptr) ::CloseHandle(section);  // the view keeps it
    if (view != nullptr) {
      mapping_ = view;
      data_ = static_cast<const char*>(view);
      size_ = static_cast<std::size_t>(length.QuadPart);
      ::CloseHandle(file);
      return;
    }
    buffer_.reserve(static_cast<std::size_t>(length.QuadPart));
  }
  // Pipes, consoles, and a file that could not be mapped: read to the end.
  for (;;) {
    if (buffer_.size() == buffer_.capacity()) buffer_.reserve(buffer_.size() * 2 + (1 << 16));
    const std::size_t used = buffer_.size();
    const std::size_t room = buffer_.capacity() - used;
    const DWORD chunk = room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room);
    buffer_.resize(used + chunk);
    DWORD got = 0;
    const bool read = ::ReadFile(file, &buffer_[used], chunk, &got, nullptr) != 0;
    buffer_.resize(used + got);
    // A pipe whose writer has gone reads as its end.
    if (!read && ::GetLastError() != ERROR_BROKEN_PIPE) status_ = Status::kNotRead;
    if (!read || got == 0) break;
  }
  ::CloseHandle(file);
  data_ = buffer_.data();
  size_ = buffer_.size();
}

FileContent::~FileContent() {
  if (mapping_ != nullptr) ::UnmapViewOfFile(mapping_);
}

std::string_view FileContent::WholeText() { return text(); }

// Here straight from the mapped view: no fault costs more than a copy.
std::size_t FileContent::CopyOut(std::size_t offset, char* into, std::size_t size) const {
  if (offset >= size_) return 0;
  size = std::min(size, size_ - offset);
  std::memcpy(into, data_ + offset, size);
  return size;
}

namespace {

// A new file beside target, named after it but hidden and without its
// extension: a negative descriptor when none can be made there.
int CreateTemporary(const std::string& target, std::string* name) {
  const std::size_t slash = target.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base =
      "." + target.substr(slash + 1) + ".ferrox-" + std::to_string(::_getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = folder + base + "-" + std::to_string(attempt);
    const int descriptor =
        ::_wopen(ToWide(*name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

WritableFile Open(const std::string& path, bool inPlace) {
  WritableFile file;
  file.target = path;
  struct _stat64 status {};
  if (!inPlace && ::_wstat64(ToWide(path).c_str(), &status) == 0 &&
      (status.st_mode & _S_IFMT) != _S_IFREG) {
    return file;
  }
  // Opened first as it would be written in place, so that a path that
  // cannot be written fails here as it always has.
  // Binary mode: every line feed stays one byte.
  int existing = ::_wopen(ToWide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (existing >= 0 &&
      (::_fstat64(existing, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)) {
    if (inPlace) {
      file.descriptor = existing;  // a device, written as it is
    } else {
      ::_close(existing);
    }
    return file;
  }
  if (existing < 0 && errno != ENOENT) return file;
  file.descriptor = CreateTemporary(path, &file.temporary);
  if (file.descriptor >= 0) {
    if (existing >= 0) ::_close(existing);
    file.regular = true;
    return file;
  }
  file.temporary.clear();
  if (!inPlace) {
    if (existing >= 0) ::_close(existing);
    return file;
  }
  // No new file in that folder: the file is written in place, as before.
  if (existing < 0) {
    existing = ::_wopen(ToWide(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  }
  if (existing < 0 || ::_fstat64(existing, &status) != 0) {
    if (existing >= 0) ::_close(existing);
    return file;
  }
  file.descriptor = existing;
  file.regular = (status.st_mode & _S_IFMT) == _S_IFREG;
  file.size = static_cast<std::uint64_t>(status.st_size);
  return file;
}

}  // namespace

WritableFile OpenForWriting(const std::string& path) { return Open(path, true); }

WritableFile OpenStaged(const std::string& path) { return Open(path, false); }

// One piece per call: the C runtime gathers none.
std::size_t WriteSome(const WritableFile& file, const std::string_view* pieces, std::size_t count) {
  if (count == 0) return 0;
  const std::size_t size = pieces[0].size();
  const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  const int written = ::_write(file.descriptor, pieces[0].data(), chunk);
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

bool CutToLength(const WritableFile& file, std::uint64_t length) {
  return ::_chsize_s(file.descriptor, static_cast<__int64>(length)) == 0;
}

bool CloseFile(const WritableFile& file) { return ::_close(file.descriptor) == 0; }

bool CommitFile(const WritableFile& file) {
  if (file.temporary.empty()) return true;
  const std::wstring temporary = ToWide(file.temporary);
  if (::MoveFileExW(temporary.c_str(), ToWide(file.target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  ::_wunlink(temporary.c_str());
  return false;
}

void DiscardFile(const WritableFile& file) {
  if (!file.temporary.empty()) {
    ::_wunlink(ToWide(file.temporary).c_str());
  } else if (file.regular) {
    ::_wunlink(ToWide(file.target).c_str());
  }
}

std::size_t ProcessorsAllowed() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return 1;
  std::size_t count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

std::uint64_t RegularFileSize(const std::string& path) {
  struct _stat64 status {};
  if (::_wstat64(ToWide(path).c_str(), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    return 0;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

// make on Windows lends its tokens through a semaphore: not taken here.
JobserverTokens::JobserverTokens(std::string_view) {}
JobserverTokens::~JobserverTokens() {}
std::size_t JobserverTokens::Take(std::size_t) { return 0; }
