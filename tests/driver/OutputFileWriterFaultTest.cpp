// The writer against a stand-in for the platform's file calls, so that
// writes can come up short and a close can fail, as they may on a full disk
// or a network file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/platform/Platform.hpp"
#include "support/ExpectThrowMessage.hpp"

namespace {

// One file that the writer's calls act on.
struct ScriptedFile {
  std::string bytes;
  std::size_t offset = 0;
  std::size_t mostPerWrite = 0;          // 0: no limit
  std::size_t room = std::string::npos;  // bytes until the disk is full
  bool closeFails = false;
  bool renameFails = false;
  bool open = false;
  bool removed = false;
  bool committed = false;
};

ScriptedFile& File() {
  static ScriptedFile file;
  return file;
}

ScriptedFile& FreshFile(const std::string& old) {
  File() = ScriptedFile{};
  File().bytes = old;
  return File();
}

}  // namespace

// Written in place, the platform's fallback, where a failure leaves most.
WritableFile OpenForWriting(const std::string& path) {
  File().open = true;
  return WritableFile{3, true, File().bytes.size(), "", path};
}

// Never staged here: every writer takes the fallback.
WritableFile OpenStaged(const std::string&) { return {}; }

std::size_t WriteSome(const WritableFile&, const std::string_view* pieces, std::size_t count) {
  ScriptedFile& file = File();
  std::size_t most = file.room - std::min(file.room, file.offset);
  if (file.mostPerWrite != 0) most = std::min(most, file.mostPerWrite);
  std::size_t written = 0;
  for (std::size_t i = 0; i < count && written < most; ++i) {
    const std::size_t size = std::min(pieces[i].size(), most - written);
    if (file.bytes.size() < file.offset + size) file.bytes.resize(file.offset + size);
    file.bytes.replace(file.offset, size, pieces[i].data(), size);
    file.offset += size;
    written += size;
  }
  return written;
}

bool CutToLength(const WritableFile&, std::uint64_t length) {
  File().bytes.resize(length);
  return true;
}

bool CloseFile(const WritableFile&) {
  File().open = false;
  return !File().closeFails;
}

bool CommitFile(const WritableFile&) {
  File().committed = !File().renameFails;
  return File().committed;
}

void DiscardFile(const WritableFile&) { File().removed = true; }

namespace {

TEST(OutputFileWriterFaultTest, ShortWritesGoOnWhereTheyStopped) {
  const std::string text = "#include \"A.hpp\"\nnamespace {\n}\n";
  for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{7}, text.size()}) {
    ScriptedFile& file = FreshFile(std::string(100, 'o'));
    file.mostPerWrite = most;
    WriteOutputFile("gen.cpp", text);
    EXPECT_EQ(text, file.bytes) << most << " bytes per write";
    EXPECT_FALSE(file.open);
    EXPECT_FALSE(file.removed);
  }
  // Gathered pieces, one of them empty, cut anywhere by a short write.
  const std::vector<std::string_view> pieces = {"#include", "", " \"A.hpp\"\n", "namespace {\n}\n"};
  for (const std::size_t most : {std::size_t{1}, std::size_t{5}, std::size_t{8}, text.size()}) {
    ScriptedFile& file = FreshFile(std::string(100, 'o'));
    file.mostPerWrite = most;
    OutputFile output("gen.cpp");
    output.Write(pieces);
    output.Finish();
    EXPECT_EQ(text, file.bytes) << most << " bytes per gathered write";
  }
}

TEST(OutputFileWriterFaultTest, DiskFullAfterTheFirstPiecesRemovesTheFile) {
  ScriptedFile& file = FreshFile(std::string(100, 'o'));
  file.room = 10;
  file.mostPerWrite = 4;
  OutputFile output("gen.cpp");
  output.Write("#include");
  EXPECT_THROW_MSG(output.Write(" \"A.hpp\"\n"), std::runtime_error,
                   "Could not write out file at gen.cpp");
  EXPECT_FALSE(file.open);
  EXPECT_TRUE(file.removed);
}

// A failed close leaves the temporary to remove; a failed rename has
// removed it itself.
TEST(OutputFileWriterFaultTest, AFailedCloseOrRenameIsAFailedWrite) {
  for (const bool closeFails : {true, false}) {
    SCOPED_TRACE(closeFails ? "the close fails" : "the rename fails");
    ScriptedFile& file = FreshFile("");
    file.closeFails = closeFails;
    file.renameFails = !closeFails;
    EXPECT_THROW_MSG(WriteOutputFile("gen.cpp", "text"), std::runtime_error,
                     "Could not write out file at gen.cpp");
    EXPECT_FALSE(file.open);
    EXPECT_EQ(closeFails, file.removed);
    EXPECT_FALSE(file.committed);
  }
}

}  // namespace
