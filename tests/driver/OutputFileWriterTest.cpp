#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ferrox/driver/OutputFileWriter.hpp"
#include "support/ExpectThrowMessage.hpp"
#include "support/RunProcess.hpp"
#include "support/TempDir.hpp"

namespace {

// What a folder holds, so that a temporary left behind shows.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(OutputFileWriterTest, ReplacesTheWholeFileByteForByte) {
  const TempDir dir;
  dir.Write("gen.cpp", std::string(1000, 'x'));
  const std::string text = "\nline\n\nlast\n";
  WriteOutputFile(dir / "gen.cpp", text);
  EXPECT_EQ(text, ReadWholeFile(dir / "gen.cpp"));
}

TEST(OutputFileWriterTest, StreamedPiecesReplaceTheWholeFile) {
  const TempDir dir;
  dir.Write("gen.cpp", std::string(1000, 'x'));
  OutputFile output(dir / "gen.cpp");
  for (const char* piece : {"\nline\n", "", "\nlast\n"}) output.Write(piece);
  output.Finish();
  EXPECT_EQ("\nline\n\nlast\n", ReadWholeFile(dir / "gen.cpp"));
}

TEST(OutputFileWriterTest, UntilItsEndTheOldFileStaysAndTheTextGoesBesideIt) {
  // As when rendering fails after the first pieces were written.
  const TempDir dir;
  dir.Write("gen.cpp", "old");
  {
    OutputFile output(dir / "gen.cpp");
    output.Write("#include \"A.hpp\"\n");
    EXPECT_EQ("old", ReadWholeFile(dir / "gen.cpp"));
    const std::vector<std::string> during = Names(dir.path());
    ASSERT_EQ(2u, during.size());
    // Hidden, and not ending as the output does, so that no glob of the
    // build takes it for a source.
    EXPECT_EQ(".gen.cpp.ferrox-", during[0].substr(0, 16)) << during[0];
  }
  EXPECT_EQ("old", ReadWholeFile(dir / "gen.cpp"));
  EXPECT_EQ(std::vector<std::string>{"gen.cpp"}, Names(dir.path()));
}

// Opened before the run knows it will write: only where the text goes to a
// temporary, and touching nothing where it cannot.
TEST(OutputFileWriterTest, AStagedOutputIsATemporaryOrNothing) {
  const TempDir dir;
  dir.Write("gen.cpp", "old");
  {
    const std::unique_ptr<OutputFile> abandoned = OutputFile::OpenStaged(dir / "gen.cpp");
    ASSERT_NE(nullptr, abandoned);
    abandoned->Write("new");
  }
  EXPECT_EQ("old", ReadWholeFile(dir / "gen.cpp"));
  EXPECT_EQ(std::vector<std::string>{"gen.cpp"}, Names(dir.path()));
  const std::unique_ptr<OutputFile> staged = OutputFile::OpenStaged(dir / "new.cpp");
  ASSERT_NE(nullptr, staged);
  staged->Write("new");
  staged->Finish();
  EXPECT_EQ("new", ReadWholeFile(dir / "new.cpp"));

  ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
  for (const std::string& path :
       {dir / "fifo", dir.path(), dir / "missing/gen.cpp", std::string("/dev/null")}) {
    EXPECT_EQ(nullptr, OutputFile::OpenStaged(path)) << path;
  }
  EXPECT_EQ((std::vector<std::string>{"fifo", "gen.cpp", "new.cpp"}), Names(dir.path()));
}

TEST(OutputFileWriterTest, ATemporaryLeftByAKilledRunDisturbsNoLaterOne) {
  // As SIGKILL leaves one, under the very name this process would take.
  const TempDir dir;
  const std::string stale = ".gen.cpp.ferrox-" + std::to_string(getpid()) + "-0";
  dir.Write(stale, "cut short");
  dir.Write("gen.cpp", "old");
  WriteOutputFile(dir / "gen.cpp", "new");
  EXPECT_EQ("new", ReadWholeFile(dir / "gen.cpp"));
  EXPECT_EQ("cut short", ReadWholeFile(dir / stale));
  EXPECT_EQ((std::vector<std::string>{stale, "gen.cpp"}), Names(dir.path()));
}

TEST(OutputFileWriterTest, AnExistingFileKeepsItsMode) {
  const TempDir dir;
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}}) {
    dir.Write("gen.cpp", "old");
    chmod((dir / "gen.cpp").c_str(), mode);
    // Root writes a read-only file, as it always could.
    if ((mode & 0200) == 0 && geteuid() != 0) continue;
    WriteOutputFile(dir / "gen.cpp", "new");
    EXPECT_EQ("new", ReadWholeFile(dir / "gen.cpp"));
    EXPECT_EQ(mode, ModeOf(dir / "gen.cpp")) << std::oct << mode;
    chmod((dir / "gen.cpp").c_str(), 0644);
  }
}

TEST(OutputFileWriterTest, ALinkKeepsPointingAtItsTargetWhichIsReplaced) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "real");
  dir.Write("real/gen.cpp", "old");
  std::filesystem::create_symlink("real/gen.cpp", dir / "gen.cpp");
  // A chain of links, and one to a file still to be made.
  std::filesystem::create_symlink("gen.cpp", dir / "chain.cpp");
  std::filesystem::create_symlink("real/made.cpp", dir / "dangling.cpp");

  WriteOutputFile(dir / "chain.cpp", "new");
  WriteOutputFile(dir / "dangling.cpp", "made");

  EXPECT_TRUE(std::filesystem::is_symlink(dir / "gen.cpp"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.cpp"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.cpp"));
  EXPECT_EQ("new", ReadWholeFile(dir / "real/gen.cpp"));
  EXPECT_EQ("made", ReadWholeFile(dir / "real/made.cpp"));
  EXPECT_EQ((std::vector<std::string>{"gen.cpp", "made.cpp"}), Names(dir / "real"));
}

TEST(OutputFileWriterTest, AHardLinkKeepsTheOldText) {
  // The path gets a file of its own: a copy a cache linked to it is not
  // written through.
  const TempDir dir;
  dir.Write("gen.cpp", "old");
  std::filesystem::create_hard_link(dir / "gen.cpp", dir / "cached.cpp");
  WriteOutputFile(dir / "gen.cpp", "new");
  EXPECT_EQ("new", ReadWholeFile(dir / "gen.cpp"));
  EXPECT_EQ("old", ReadWholeFile(dir / "cached.cpp"));
}

// A folder that takes no new file, holding an output file its user may
// write: the file is written over in place, as before.
TEST(OutputFileWriterTest, AReadOnlyFolderHoldingAWritableFile) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "ro");
  dir.Write("ro/gen.cpp", std::string(100, 'o'));
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "ro").c_str(), 0555);
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    // Root creates files in any folder: write as nobody, who owns the file.
    if (geteuid() == 0 && (chown((dir / "ro/gen.cpp").c_str(), 65534, 65534) != 0 ||
                           setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(3);
    }
    try {
      WriteOutputFile(dir / "ro/gen.cpp", "new\n");
    } catch (const std::exception&) {
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "2: the write failed; 3: no user to write as";
  EXPECT_EQ("new\n", ReadWholeFile(dir / "ro/gen.cpp"));
  EXPECT_EQ(std::vector<std::string>{"gen.cpp"}, Names(dir / "ro"));
  chmod((dir / "ro").c_str(), 0755);
}

TEST(OutputFileWriterTest, NewFileTakesTheUsualModeLessTheUmask) {
  const TempDir dir;
  // Builds may read the source as another user than the one generating it.
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
    const std::string path = dir / ("gen" + std::to_string(mask) + ".cpp");
    const mode_t previous = umask(mask);
    WriteOutputFile(path, "x");
    umask(previous);
    struct stat status {};
    ASSERT_EQ(0, stat(path.c_str(), &status));
    EXPECT_EQ(0666 & ~mask, status.st_mode & 07777) << "umask " << mask;
  }
}

TEST(OutputFileWriterTest, UnopenablePathsAreReported) {
  const TempDir dir;
  EXPECT_THROW_MSG(WriteOutputFile(dir / "missing/gen.cpp", "x"), std::runtime_error,
                   "Could not open out file at " + (dir / "missing/gen.cpp"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_THROW_MSG(WriteOutputFile(dir.path(), "x"), std::runtime_error,
                   "Could not open out file at " + dir.path());
}

TEST(OutputFileWriterTest, FailureAfterOpeningADeviceIsReportedAndTheDeviceStays) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_THROW_MSG(WriteOutputFile("/dev/full", "text"), std::runtime_error,
                   "Could not write out file at /dev/full");
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(OutputFileWriterTest, FailureAfterOpeningARegularFileKeepsTheOldOne) {
  const TempDir dir;
  const std::string path = dir / "gen.cpp";
  dir.Write("gen.cpp", "old content");
  // The size limit would apply to the whole test process; hit it in a child.
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteOutputFile(path, std::string(1 << 20, 'x'));
    } catch (const std::runtime_error& error) {
      _exit(std::string(error.what()) == "Could not write out file at " + path ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: reported success; 2: wrong message";
  EXPECT_EQ("old content", ReadWholeFile(path));
  EXPECT_EQ(std::vector<std::string>{"gen.cpp"}, Names(dir.path()));
}

}  // namespace
