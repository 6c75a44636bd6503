// ferrox as a parallel build runs it: the same bytes on the threads a
// jobserver or FERROX_THREADS grants as on one, and every token given back
// to the jobserver however the run ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ferrox/driver/ThreadGrant.hpp"
#include "support/FerroxUnderTest.hpp"
#include "support/RunProcess.hpp"
#include "support/TempDir.hpp"

namespace {

// Large enough for threads to be granted; the last component's policy is
// the one a fault spoils.
std::string LargeManifest(const std::string& lastPolicy = "static") {
  std::string text = "{\"scr\": {\"version\": 1, \"components\": [";
  // Grows by size, not by count, so the text passes kThreadedSize by at least 1000 bytes whatever
  // that threshold is.
  for (int i = 0; text.size() < ThreadGrant::kThreadedSize + 1000; ++i) {
    text += "{\"implementation-class\": \"ns::C" + std::to_string(i) +
            "\", \"references\": [{\"name\": \"r\", \"interface\": \"I\"}]},\n";
  }
  // Added after the loop so that a bad policy sits at the very end of the text.
  return text + "{\"implementation-class\": \"ns::Last\", \"references\": [{\"name\": \"r\", " +
         "\"interface\": \"I\", \"policy\": \"" + lastPolicy + "\"}]}]}}";
}

// Index 2 holds the manifest's name, which the test below replaces for each run, so the order
// matters.
const std::vector<std::string> kRun = {FerroxPath(), "--manifest",        "m.json", "--out-file",
                                       "gen.cpp",    "--include-headers", "a.h"};

TEST(ParallelBuildTest, GrantedThreadsWriteTheSameBytesAndGiveEveryTokenBack) {
  if (std::getenv("FERROX_UNDER_WINE") != nullptr) GTEST_SKIP() << "no jobserver pipe on Windows";
  const TempDir dir;
  dir.Write("m.json", LargeManifest());
  dir.Write("fault.json", LargeManifest("lazy"));
  // Run with no thread setting added; its output is what the threaded runs must match.
  const ProcessResult alone = RunProcess(kRun, dir.path());
  ASSERT_EQ(0, alone.status) << alone.err;
  const std::string oneThread = ReadWholeFile(dir / "gen.cpp");

  const std::string fifo = dir / "jobserver";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // O_RDWR keeps a reader and a writer on the fifo for the whole test, so tokens stay in it
  // between runs. O_NONBLOCK makes a read of the empty fifo fail at once, which is what ends the
  // count in freeTokens.
  const int jobserver = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_LE(0, jobserver);
  // -j4 goes with three tokens in the fifo, as a job holds one implicit token without reading it.
  const std::string makeflags = "MAKEFLAGS=-j4 --jobserver-auth=fifo:" + fifo;
  const auto freeTokens = [jobserver] {
    std::size_t count = 0;
    char byte = 0;
    while (read(jobserver, &byte, 1) == 1) ++count;
    return count;
  };

  const struct {
    const char* title;
    std::vector<std::string> environment;
    const char* manifest;
    unsigned long long fileSize;
    int status;
    const char* err;
  } runs[] = {
      {"FERROX_THREADS=all", {"FERROX_THREADS=all"}, "m.json", 0, 0, ""},
      {"a jobserver's tokens", {makeflags}, "m.json", 0, 0, ""},
      {"a manifest fault at the end",
       {makeflags},
       "fault.json",
       0,
       255,
       "Invalid value 'lazy' for the name 'policy'. The valid choices are : [static, dynamic]\n"},
      {"a write that fails half-way",
       {makeflags},
       "m.json",
       oneThread.size() / 2,
       255,
       "Could not write out file at gen.cpp\n"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.title);
    const std::string tokens(3, '+');
    // freeTokens drained the fifo after the run before, so each run starts with three.
    ASSERT_EQ(3, write(jobserver, tokens.data(), tokens.size()));
    std::vector<std::string> argv = kRun;
    argv[2] = run.manifest;
    ProcessOptions options;
    options.environment = run.environment;
    options.fileSize = run.fileSize;
    // Removes an earlier run's text, which could otherwise pass for this one's. The result goes
    // unchecked, since a failed run may have left no file.
    unlink((dir / "gen.cpp").c_str());

    const ProcessResult result = RunProcess(argv, dir.path(), options);

    EXPECT_EQ(run.status, result.status);
    EXPECT_EQ(ConsoleText(run.err), result.err);
    if (run.status == 0) {
      EXPECT_TRUE(ReadWholeFile(dir / "gen.cpp") == oneThread) << "other bytes on threads";
    }
    // Three exactly: fewer means a token was kept, more that one was returned twice. The
    // FERROX_THREADS entry names no jobserver, so there the tokens must lie untouched.
    EXPECT_EQ(3u, freeTokens()) << "tokens back in the jobserver";
  }
  close(jobserver);
}

}  // namespace
