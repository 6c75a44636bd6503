// The output's rules against a file system in memory, where each fault a
// disk, a folder or the system may show can be set: whatever fails, the
// path holds the old file or the whole new one, and no temporary is left.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "ferrox/driver/OutputFileWriter.hpp"
#include "support/FakeFileSystem.hpp"

namespace {

const std::string kOld = "// the old output, longer than the new one\n";
const std::string kNew = "// new\n";

struct Ending {
  const char* title;
  std::function<void(FakeFileSystem&)> fault;
  bool written;         // the new text in place
  const char* message;  // with the path after it; none for a success
};

void Check(bool hadOutput, bool inPlace, const Ending& ending) {
  SCOPED_TRACE(std::string(ending.title) + (hadOutput ? ", over an old output" : ", no old one") +
               (inPlace ? ", in a folder that takes no new file" : ""));
  FakeFileSystem files;
  if (hadOutput) files.Put("out/gen.cpp", kOld, 0640);
  if (inPlace) files.closedFolders.insert("out");
  ending.fault(files);
  std::string message;
  {
    OutputFile output("out/gen.cpp", files);
    output.Write(kNew.substr(0, 3));
    output.Write(kNew.substr(3));
    try {
      output.Commit();
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
  }
  EXPECT_EQ(ending.message ? ending.message + std::string("out/gen.cpp") : "", message);
  // Only the output's path is left, with the old text or the new.
  EXPECT_EQ((std::set<std::string>{}), files.Others({"out/gen.cpp"}));
  EXPECT_EQ("", files.onSignal);
  const auto found = files.entries.find("out/gen.cpp");
  if (ending.written) {
    ASSERT_NE(found, files.entries.end());
    EXPECT_EQ(kNew, found->second.bytes);
  } else if (hadOutput) {
    ASSERT_NE(found, files.entries.end());
    EXPECT_EQ(kOld, found->second.bytes);
    EXPECT_EQ(0640u, found->second.status.mode);
    EXPECT_EQ(1, found->second.status.modified.seconds) << "the old file's time";
  } else {
    EXPECT_EQ(found, files.entries.end());
  }
}

TEST(OutputFileWriterFaultTest, EveryEndingLeavesTheOldFileOrTheWholeNewOne) {
  const char* const kWrite = "Could not write out file at ";
  const Ending endings[] = {
      {"no fault", [](FakeFileSystem&) {}, true, nullptr},
      {"a full disk", [](FakeFileSystem& f) { f.sizeLimit = 5; }, false, kWrite},
      {"a full disk at once", [](FakeFileSystem& f) { f.sizeLimit = 0; }, false, kWrite},
      {"a failed close", [](FakeFileSystem& f) { f.closeFails = true; }, false, kWrite},
      {"a failed rename", [](FakeFileSystem& f) { f.renameFails = true; }, false, kWrite},
      {"no exchange on this system", [](FakeFileSystem& f) { f.exchangeWorks = false; }, true,
       nullptr},
  };
  for (const bool hadOutput : {true, false}) {
    for (const Ending& ending : endings) Check(hadOutput, false, ending);
  }
  // Written in place: a failed close cannot be undone, and renames are not
  // made.
  const Ending inPlace[] = {
      {"no fault", [](FakeFileSystem&) {}, true, nullptr},
      {"a full disk", [](FakeFileSystem& f) { f.sizeLimit = 5; }, false, kWrite},
      {"a full disk at once", [](FakeFileSystem& f) { f.sizeLimit = 0; }, false, kWrite},
      {"a cut that fails", [](FakeFileSystem& f) { f.truncateFails = true; }, false, kWrite},
  };
  for (const Ending& ending : inPlace) Check(true, true, ending);
}

TEST(OutputFileWriterFaultTest, AFileThatCannotBeMadeOrWrittenIsReportedAtTheCommit) {
  FakeFileSystem files;
  files.closedFolders.insert("out");
  OutputFile output("out/gen.cpp", files);
  output.Write(kNew);
  EXPECT_TRUE(files.entries.empty());
  EXPECT_THROW(
      {
        try {
          output.Commit();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ("Could not open out file at out/gen.cpp", error.what());
          throw;
        }
      },
      std::runtime_error);

  FakeFileSystem readOnly;
  readOnly.Put("gen.cpp", kOld, 0444);
  readOnly.unwritable.insert("gen.cpp");
  OutputFile refused("gen.cpp", readOnly);
  refused.Write(kNew);
  EXPECT_THROW(refused.Commit(), std::runtime_error);
  EXPECT_EQ(kOld, readOnly.entries.at("gen.cpp").bytes);
  EXPECT_EQ((std::set<std::string>{}), readOnly.Others({"gen.cpp"}));
}

// Written in place, the old text is written back over what the failed
// write spoilt; where even that fails, the message says so.
TEST(OutputFileWriterFaultTest, AWriteInPlaceThatCannotBeUndoneSaysTheFileIsDamaged) {
  FakeFileSystem files;
  files.Put("out/gen.cpp", kOld);
  files.closedFolders.insert("out");
  files.sizeLimit = 5;
  files.timesFail = true;
  OutputFile output("out/gen.cpp", files);
  output.Write(kNew);
  try {
    output.Commit();
    ADD_FAILURE() << "reported success";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("Could not write out file at out/gen.cpp, which is left damaged", error.what());
  }
}

// A run that finds its manifest not plainly valid renders it again: what
// it wrote before, a failed write among it, is forgotten.
TEST(OutputFileWriterFaultTest, ARestartForgetsWhatWasWritten) {
  for (const bool inPlace : {false, true}) {
    FakeFileSystem files;
    files.Put("out/gen.cpp", kOld);
    if (inPlace) files.closedFolders.insert("out");
    OutputFile output("out/gen.cpp", files);
    output.Write("first try\n");
    output.Restart();
    output.Write(kNew);
    output.Commit();
    EXPECT_EQ(kNew, files.entries.at("out/gen.cpp").bytes) << inPlace;
  }
}

}  // namespace
