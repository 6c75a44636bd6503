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

// A file's text, read when opened and held until destroyed. What another
// process does to the file meanwhile (rewrite it, cut it short) changes
// nothing already read, nor ends the process: no text is read through a
// mapping of the file. A regular file of partlyFrom bytes or more is read
// a part at a time, by copies; the rest, a pipe or a device among them, is
// read whole when opened.
class FileContent {
 public:
  enum class Status { kRead, kNotOpened, kNotRead };

  FileContent(const std::string& path, std::size_t partlyFrom);
  ~FileContent();
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;

  // kNotOpened for a path that names nothing readable or a directory.
  Status status() const { return status_; }
  // The text as far as a walk over it may read: of a file read in parts,
  // its first and last kEdgeSize bytes, where a manifest's text outside
  // its components lies, and zero bytes between, which no manifest holds.
  std::string_view text() const { return std::string_view(data_, size_); }
  static constexpr std::size_t kEdgeSize = std::size_t{64} << 10;
  // Copies size bytes of the text at offset into a buffer, as many as there
  // are: for a thread that reads a large text a part at a time, into a
  // buffer it reuses. Fresh memory costs some virtual machines far more
  // than the system's own copy from the file.
  std::size_t CopyOut(std::size_t offset, char* into, std::size_t size) const;
  // The whole text, a file read in parts read whole from the start, as it
  // is now; text() is the same text from then on.
  std::string_view WholeText();

 private:
  Status status_ = Status::kNotOpened;
  const char* data_ = "";
  std::size_t size_ = 0;
  void* mapping_ = nullptr;
  int descriptor_ = -1;  // of a file read in parts, where copies come from
  std::string buffer_;
};

// A file opened for writing its bytes exactly as given (binary mode), kept
// open until CloseFile. A regular file, or a path that names nothing yet,
// is written through a temporary file beside it that CommitFile renames
// over it, so the path holds the old file until the new one is whole; a
// device or FIFO, and a file whose folder takes no new file, are written
// in place.
struct WritableFile {
  int descriptor = -1;
  bool regular = false;    // not a device, FIFO or the like
  std::uint64_t size = 0;  // of a regular file written in place, when opened
  std::string temporary;   // empty when written in place
  std::string target;      // what the path names, its symbolic links followed
  bool replaces = false;   // the temporary takes the place of a file
};

// Opens path for writing, creating what it names when absent, without
// cutting a file written in place; a negative descriptor when it cannot be
// opened. Until CommitFile or DiscardFile, SIGINT, SIGTERM and SIGHUP
// remove what a failed write would leave, then end the process as they
// would have; on Windows no signal has that meaning. One file at a time.
WritableFile OpenForWriting(const std::string& path);
// The same where it can write through a temporary, and nothing else: a
// negative descriptor for a path it would write in place or fail on, with
// nothing opened, created or changed, so that a caller not yet sure it will
// write may open it early.
WritableFile OpenStaged(const std::string& path);
// Writes some of the pieces' bytes, in order, the first of them non-empty:
// how many, or 0 on a failure. Several pieces go in one call where the
// system can: on Linux a write call costs as much as copying 15 KB.
std::size_t WriteSome(const WritableFile& file, const std::string_view* pieces, std::size_t count);
bool CutToLength(const WritableFile& file, std::uint64_t length);
bool CloseFile(const WritableFile& file);
// Puts a closed temporary in its target's place; false, the temporary
// removed, on a failure. Nothing to do for a file written in place.
bool CommitFile(const WritableFile& file);
// After a failure: removes the temporary, or a regular file written in
// place, which is no longer what it was and not yet what it should be.
void DiscardFile(const WritableFile& file);

// How many processors this process may run on: its affinity mask, and a
// container's CPU quota (cgroup v2 cpu.max) where one is set; at least 1.
std::size_t ProcessorsAllowed();

// The size of the file at path, or 0 when it is no regular file or cannot
// be looked at.
std::uint64_t RegularFileSize(const std::string& path);

// Tokens taken from the GNU make jobserver that MAKEFLAGS names, one for
// each thread a run starts beyond its first: the named pipe of make 4.4
// (--jobserver-auth=fifo:PATH), or the two descriptors make hands to a
// recipe marked recursive (--jobserver-auth=R,W). Anything else, a path
// that is no FIFO and descriptors that are closed, are no pipe or are not
// the two ends of one pipe, is no jobserver: it gives no token, and no
// byte of another file is read. Every token taken is given back when this
// is destroyed. On Windows, none.
class JobserverTokens {
 public:
  explicit JobserverTokens(std::string_view makeflags);
  ~JobserverTokens();
  JobserverTokens(const JobserverTokens&) = delete;
  JobserverTokens& operator=(const JobserverTokens&) = delete;

  // Takes up to wanted tokens without waiting for any: how many it took.
  std::size_t Take(std::size_t wanted);

 private:
  int reader_ = -1;  // of its own, never waiting
  int writer_ = -1;
  bool ownWriter_ = false;
  std::string held_;  // the tokens' bytes, given back as they came
};
