#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "ferrox/driver/OutputFileWriter.hpp"
#include "support/ExpectThrowMessage.hpp"
#include "support/RunProcess.hpp"
#include "support/TempDir.hpp"

namespace {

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

TEST(OutputFileWriterTest, OutputAbandonedBeforeItsEndIsRemoved) {
  // As when rendering fails after the first pieces were written.
  const TempDir dir;
  dir.Write("gen.cpp", std::string(1000, 'x'));
  {
    OutputFile output(dir / "gen.cpp");
    output.Write("#include \"A.hpp\"\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "gen.cpp"));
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

TEST(OutputFileWriterTest, FailureAfterOpeningARegularFileRemovesIt) {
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
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
