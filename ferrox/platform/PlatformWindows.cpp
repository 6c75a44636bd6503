#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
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

WritableFile OpenForWriting(const std::string& path) {
  WritableFile file;
  // Binary mode: every line feed stays one byte.
  file.descriptor = ::_wopen(ToWide(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                             _S_IREAD | _S_IWRITE);
  struct _stat64 status {};
  file.regular = file.descriptor >= 0 && ::_fstat64(file.descriptor, &status) == 0 &&
                 (status.st_mode & _S_IFMT) == _S_IFREG;
  return file;
}

std::size_t WriteSome(const WritableFile& file, const char* data, std::size_t size) {
  const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  const int written = ::_write(file.descriptor, data, chunk);
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

bool CutToLength(const WritableFile& file, std::uint64_t length) {
  return ::_chsize_s(file.descriptor, static_cast<__int64>(length)) == 0;
}

bool CloseFile(const WritableFile& file) { return ::_close(file.descriptor) == 0; }

void RemoveFile(const std::string& path) { ::_wunlink(ToWide(path).c_str()); }
