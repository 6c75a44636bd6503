#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What differs between the systems ferrox runs on, behind one small
// interface; the build picks PlatformPosix.cpp or PlatformWindows.cpp. Paths
// and arguments are UTF-8 on every system.

// The program's arguments, program name first, as UTF-8 text: on Windows
// they are taken from the wide command line, not the narrow code page.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

// Hints that the size bytes at data are about to be filled. Where the system
// offers it, a large range is backed by large pages, which makes touching
// fresh memory many times cheaper; elsewhere nothing happens.
void AdviseLargeBuffer(void* data, std::size_t size);

// The whole of a file, read once and held until destroyed. A regular file
// is mapped, not copied; anything else (a pipe, a device) is read into one
// buffer.
class FileContent {
 public:
  enum class Status { kRead, kNotOpened, kNotRead };

  explicit FileContent(const std::string& path);
  ~FileContent();
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;

  // kNotOpened for a path that names nothing readable or a directory.
  Status status() const { return status_; }
  std::string_view text() const { return std::string_view(data_, size_); }
  // Copies size bytes of the text at offset into a buffer, as many as there
  // are: for a thread that reads a large text a part at a time. Touching a
  // mapped page for the first time costs some virtual machines far more
  // than the system's own copy from the file.
  std::size_t CopyOut(std::size_t offset, char* into, std::size_t size) const;

 private:
  Status status_ = Status::kNotOpened;
  const char* data_ = "";
  std::size_t size_ = 0;
  void* mapping_ = nullptr;
  int descriptor_ = -1;  // of a mapped file, where copies come from
  std::string buffer_;
};

// A file opened for writing its bytes exactly as given (binary mode), kept
// open until CloseFile.
struct WritableFile {
  int descriptor = -1;
  bool regular = false;    // not a device, FIFO or the like
  std::uint64_t size = 0;  // of a regular file, when opened
};

// Opens path for writing, creating it when absent, without cutting it; a
// negative descriptor when it cannot be opened.
WritableFile OpenForWriting(const std::string& path);
// Writes some of the pieces' bytes, in order, the first of them non-empty:
// how many, or 0 on a failure. Several pieces go in one call where the
// system can: on Linux a write call costs as much as copying 15 KB.
std::size_t WriteSome(const WritableFile& file, const std::string_view* pieces, std::size_t count);
bool CutToLength(const WritableFile& file, std::uint64_t length);
bool CloseFile(const WritableFile& file);
void RemoveFile(const std::string& path);
