#pragma once

#include <string>
#include <string_view>

#include "ferrox/platform/Platform.hpp"

// The output file, replaced whole or left as it was, whatever ends the run.
// What is written goes to a temporary file beside it, made at the first
// write, with the old file's owner, group and mode; Commit puts it in the
// file's place (a symbolic link stays, its target is replaced). Where no
// temporary can be made (a device, a FIFO, a folder that takes no new
// file, a path that cannot be written), the text is held until Commit and
// written there in place; should that write fail, the old text is written
// back. Nothing raises before Commit, so a manifest's message always comes
// before the output's.
class OutputFile {
 public:
  OutputFile(const std::string& path, FileSystem& files);
  // Removes the temporary of an output never committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view piece);
  // Forgets what was written, a failed write among it.
  void Restart();
  // Raises "Could not open out file at " or "Could not write out file at "
  // with the path; the old file then stays as it was, unless the message
  // says it is damaged.
  void Commit();

 private:
  enum class Staging { kNotYet, kTemporary, kHeld };

  void Stage();
  bool MakeTemporary();
  void KeepAttributes(FileSystem::Handle file, const FileStatus& old);
  void WriteInPlace();
  bool WriteAll(FileSystem::Handle file, std::string_view text, std::size_t* written = nullptr);
  void DropTemporary();

  std::string path;
  FileSystem& files;
  Staging staging = Staging::kNotYet;
  std::string target;     // what the path names, its symbolic links followed
  std::string temporary;  // while one exists
  FileSystem::Handle file = -1;
  bool replaces = false;  // the temporary takes the place of a file
  bool failed = false;    // a write to the temporary
  std::string held;       // the text, where it is written in place
  std::string before;     // the text a file written in place held
};
