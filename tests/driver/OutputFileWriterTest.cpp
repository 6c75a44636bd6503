#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/platform/Platform.hpp"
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

// The text written to path in one piece, as a run writes a small output.
void WriteOutputFile(const std::string& path, const std::string& text) {
  SystemFileSystem files;
  OutputFile output(path, files);
  output.Write(text);
  output.Commit();
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Writes text to path in a child, which first makes itself what the test
// needs (another user, a size limit; false when it cannot): its exit
// status, 0 when the write ended as expected (failing with message, where
// one is given), 1 when it succeeded instead, 2 when it failed otherwise,
// 3 when the child could not make itself ready.
int WriteInChild(const std::function<bool()>& prepare, const std::string& path,
                 const std::string& text, const std::string& message = "") {
  const pid_t child = fork();
  if (child == -1) return -1;
  if (child == 0) {
    if (!prepare()) _exit(3);
    try {
      WriteOutputFile(path, text);
    } catch (const std::runtime_error& error) {
      _exit(!message.empty() && error.what() == message ? 0 : 2);
    }
    _exit(message.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes past size bytes fail, as on a full disk.
bool LimitFileSize(rlim_t size) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{size, size};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Root creates files in any folder: as nobody, who then owns the file, a
// child is as any user.
bool BecomeNobodyOwning(const std::string& path) {
  return geteuid() != 0 ||
         (chown(path.c_str(), 65534, 65534) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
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
  SystemFileSystem files;
  OutputFile output(dir / "gen.cpp", files);
  for (const char* piece : {"\nline\n", "", "\nlast\n"}) output.Write(piece);
  output.Commit();
  EXPECT_EQ("\nline\n\nlast\n", ReadWholeFile(dir / "gen.cpp"));
}

TEST(OutputFileWriterTest, UntilItsEndTheOldFileStaysAndTheTextGoesBesideIt) {
  // As when rendering fails after the first pieces were written.
  const TempDir dir;
  dir.Write("gen.cpp", "old");
  {
    SystemFileSystem files;
    OutputFile output(dir / "gen.cpp", files);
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

// Where no temporary can be made, nothing is touched before the commit:
// an output abandoned before it leaves every path as it was.
TEST(OutputFileWriterTest, AnOutputWithoutATemporaryTouchesNothingUntilItsCommit) {
  const TempDir dir;
  ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
  for (const std::string& path :
       {dir / "fifo", dir.path(), dir / "missing/gen.cpp", std::string("/dev/null")}) {
    SystemFileSystem files;
    OutputFile output(path, files);
    output.Write("new");
  }
  EXPECT_EQ((std::vector<std::string>{"fifo"}), Names(dir.path()));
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

// A change of owner or group clears the set-ID bits, so the mode is set
// after them: root gives the new file another's owner and group and keeps
// every bit.
TEST(OutputFileWriterTest, AnotherOwnersFileKeepsOwnerGroupAndSetIdBits) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file away";
  const TempDir dir;
  for (const mode_t mode : {mode_t{02775}, mode_t{04755}, mode_t{06750}}) {
    dir.Write("gen.cpp", "old");
    ASSERT_EQ(0, chown((dir / "gen.cpp").c_str(), 1001, 1003));
    ASSERT_EQ(0, chmod((dir / "gen.cpp").c_str(), mode));
    WriteOutputFile(dir / "gen.cpp", "new");
    struct stat status {};
    ASSERT_EQ(0, stat((dir / "gen.cpp").c_str(), &status));
    EXPECT_EQ(1001u, status.st_uid);
    EXPECT_EQ(1003u, status.st_gid);
    EXPECT_EQ(mode, status.st_mode & 07777) << std::oct << mode;
  }
}

// A user who may not give a file away may still set its group to one of
// theirs: the owner is lost, the group kept.
TEST(OutputFileWriterTest, TheGroupIsKeptWhereTheUserMaySetIt) {
  if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  const TempDir dir;
  chmod(dir.path().c_str(), 0777);
  dir.Write("gen.cpp", "old");
  ASSERT_EQ(0, chown((dir / "gen.cpp").c_str(), 1001, 1003));
  ASSERT_EQ(0, chmod((dir / "gen.cpp").c_str(), 0664));
  const auto becomeUser = [] {
    const gid_t groups[] = {1003};
    return setgroups(1, groups) == 0 && setgid(1002) == 0 && setuid(1002) == 0;
  };
  ASSERT_EQ(0, WriteInChild(becomeUser, dir / "gen.cpp", "new"))
      << "2: the write failed; 3: no user to write as";
  struct stat after {};
  ASSERT_EQ(0, stat((dir / "gen.cpp").c_str(), &after));
  EXPECT_EQ("new", ReadWholeFile(dir / "gen.cpp"));
  EXPECT_EQ(1002u, after.st_uid);
  EXPECT_EQ(1003u, after.st_gid);
  EXPECT_EQ(0664u, after.st_mode & 07777);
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
  EXPECT_EQ(0, WriteInChild([&] { return BecomeNobodyOwning(dir / "ro/gen.cpp"); },
                            dir / "ro/gen.cpp", "new\n"))
      << "2: the write failed; 3: no user to write as";
  EXPECT_EQ("new\n", ReadWholeFile(dir / "ro/gen.cpp"));
  EXPECT_EQ(std::vector<std::string>{"gen.cpp"}, Names(dir / "ro"));
  chmod((dir / "ro").c_str(), 0755);
}

// The same, the write failing part-way (a size limit, as a full disk): the
// file gets its old bytes and time back, so that no build takes it as new.
TEST(OutputFileWriterTest, AFailedWriteInPlacePutsTheOldTextBack) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "ro");
  std::string old;
  for (int i = 0; old.size() < 184211; ++i) old += "// old line " + std::to_string(i) + "\n";
  dir.Write("ro/gen.cpp", old);
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, (dir / "ro/gen.cpp").c_str(), times, 0));
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "ro").c_str(), 0555);
  const int status =
      WriteInChild([&] { return BecomeNobodyOwning(dir / "ro/gen.cpp") && LimitFileSize(8192); },
                   dir / "ro/gen.cpp", "#include \"new.h\"\n" + std::string(200000, 'n'),
                   "Could not write out file at " + (dir / "ro/gen.cpp"));
  chmod((dir / "ro").c_str(), 0755);
  EXPECT_EQ(0, status) << "1: reported success; 2: wrong message; 3: no user";
  EXPECT_TRUE(old == ReadWholeFile(dir / "ro/gen.cpp")) << "the old text is not back";
  struct stat after {};
  ASSERT_EQ(0, stat((dir / "ro/gen.cpp").c_str(), &after));
  EXPECT_EQ(1000000000, after.st_mtim.tv_sec);
  EXPECT_EQ(std::vector<std::string>{"gen.cpp"}, Names(dir / "ro"));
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
  EXPECT_EQ(0, WriteInChild([] { return LimitFileSize(4096); }, path, std::string(1 << 20, 'x'),
                            "Could not write out file at " + path))
      << "1: reported success; 2: wrong message";
  EXPECT_EQ("old content", ReadWholeFile(path));
  EXPECT_EQ(std::vector<std::string>{"gen.cpp"}, Names(dir.path()));
}

}  // namespace
