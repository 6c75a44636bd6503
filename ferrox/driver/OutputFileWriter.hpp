#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/platform/Platform.hpp"

// The output file, written front to back, byte for byte. Opening it raises
// when it cannot be opened. The text goes to a temporary file beside it,
// put in its place at Finish, so the path holds the old file or the whole
// new one; on any failure after the open (a write, the close, the rename,
// or an output abandoned before Finish) the temporary is removed and the
// old file stays. Where its folder takes no new file, the file is written
// over in place and cut to length at Finish, and such a failure removes
// it, so no truncated source looks up to date.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  // The same where the text can go to a temporary, for a writer not yet
  // sure it will finish: null where it cannot, with nothing touched, and
  // every failure left to the constructor above.
  static std::unique_ptr<OutputFile> OpenStaged(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view piece);
  // The pieces in order, gathered into as few writes as the system allows.
  void Write(std::vector<std::string_view> pieces);
  void Finish();

 private:
  OutputFile(const std::string& outputPath, WritableFile opened)
      : path(outputPath), file(std::move(opened)) {}
  [[noreturn]] void Fail();
  [[noreturn]] void Discard();

  std::string path;
  WritableFile file;
  std::uint64_t length = 0;
  bool open = true;
};

// Writes text to path in one piece: an OutputFile written once.
void WriteOutputFile(const std::string& path, const std::string& text);
