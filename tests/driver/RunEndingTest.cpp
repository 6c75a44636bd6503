// Whatever ends a run, the output path holds the old file, byte for byte
// and with its mode, or the whole new one, and nothing is left beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/FerroxUnderTest.hpp"
#include "support/RunProcess.hpp"
#include "support/TempDir.hpp"

namespace {

const std::string kOld = "// an earlier run's output\n";
constexpr mode_t kOldMode = 0640;
const std::string kPolicyFault =
    "Invalid value 'lazy!!' for the name 'policy'. The valid choices are : [static, dynamic]\n";

// count components; a large one is read a window at a time and written
// as it is read. The last but one holds the policy a rewrite spoils.
std::string Manifest(int count) {
  std::string components;
  for (int i = 0; i < count; ++i) {
    if (i > 0) components += ",\n";
    components += "{\"implementation-class\": \"ns::C" + std::to_string(i) +
                  "\", \"references\": [{\"name\": \"r\", \"interface\": \"I\"" +
                  (i == count - 2 ? ", \"policy\": \"static\"" : "") + "}]}";
  }
  return "{\"scr\": {\"version\": 1, \"components\": [" + components + "]}}";
}

struct Size {
  const char* title;
  int components;
  bool commented;  // a comment at its end sends it down the document path
};
const Size kSizes[] = {{"small", 3, false}, {"large", 30000, false}, {"commented", 3000, true}};

enum class Way {
  kManifestFault,
  kWriteFails,
  kFaultAfterFailedWrite,
  kSignal,
  kShrunk,
  kRewritten
};

struct Ending {
  const char* title;
  Way way;
  int signal = 0;
  double written = 0;  // of the new text, when the signal is sent
};

const Ending kEndings[] = {
    {"a manifest fault", Way::kManifestFault},
    {"a write that fails half-way", Way::kWriteFails},
    // A run writes as it reads, so its write may fail before the fault is
    // read: the manifest's message still comes first.
    {"a write that fails before a manifest fault", Way::kFaultAfterFailedWrite},
    {"SIGINT as the writing starts", Way::kSignal, SIGINT, 0},
    {"SIGINT half-way", Way::kSignal, SIGINT, 0.5},
    {"SIGINT near the end", Way::kSignal, SIGINT, 0.95},
    {"SIGTERM as the writing starts", Way::kSignal, SIGTERM, 0},
    {"SIGTERM half-way", Way::kSignal, SIGTERM, 0.5},
    {"SIGTERM near the end", Way::kSignal, SIGTERM, 0.95},
    {"SIGHUP as the writing starts", Way::kSignal, SIGHUP, 0},
    {"SIGHUP half-way", Way::kSignal, SIGHUP, 0.5},
    {"SIGHUP near the end", Way::kSignal, SIGHUP, 0.95},
    {"the manifest shrunk while read", Way::kShrunk},
    {"the manifest rewritten while read", Way::kRewritten},
};

std::vector<std::string> FerroxArgs() {
  return {FerroxPath(), "--manifest",        "m.json", "--out-file",
          "gen.cpp",    "--include-headers", "a.h"};
}

// How much of the new text the run has written: the size of the temporary
// beside the output, or of the output written in place; -1 before either.
long long WrittenSoFar(const TempDir& dir) {
  struct stat status {};
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind(".gen.cpp.", 0) != 0) continue;
    if (stat(entry.path().c_str(), &status) == 0) return status.st_size;
  }
  if (stat((dir / "gen.cpp").c_str(), &status) == 0 &&
      static_cast<std::size_t>(status.st_size) != kOld.size()) {
    return status.st_size;
  }
  return -1;
}

// Stops the run once it has written that share of the new text, sends it
// the signal and lets it go on: true when it was still running then, false
// with its wait status when it had ended first.
bool SignalWhenWritten(pid_t pid, const TempDir& dir, int signal, double share,
                       std::size_t textSize, int* ended) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(pid, ended, WNOHANG) == 0) {
    const long long written = WrittenSoFar(dir);
    if ((written >= 0 && static_cast<double>(written) >= share * static_cast<double>(textSize)) ||
        std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGSTOP);
      if (waitpid(pid, ended, WUNTRACED) != pid || !WIFSTOPPED(*ended)) return false;
      kill(pid, signal);
      kill(pid, SIGCONT);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

// Changes the manifest a moment after the run has started.
void ChangeWhileRead(Way way, const std::string& path, const std::string& manifest, int delayMs) {
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  if (way == Way::kShrunk) {
    ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(manifest.size() / 2)));
    return;
  }
  const int file = open(path.c_str(), O_WRONLY);
  ASSERT_LE(0, file);
  const std::string spoilt = "\"lazy!!\"";
  const off_t at = static_cast<off_t>(manifest.rfind("\"static\""));
  EXPECT_EQ(static_cast<ssize_t>(spoilt.size()), pwrite(file, spoilt.data(), spoilt.size(), at));
  close(file);
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool UnderWine() { return std::getenv("FERROX_UNDER_WINE") != nullptr; }

// Runs every ending of the ways given, on each size of manifest, with and
// without an old output.
void CheckEndings(const std::set<Way>& ways) {
  for (const Size& size : kSizes) {
    std::string manifest = Manifest(size.components);
    if (size.commented) manifest += " // read through the document";
    std::string newText;
    {
      const TempDir dir;
      dir.Write("m.json", manifest);
      const ProcessResult result = RunProcess(FerroxArgs(), dir.path());
      ASSERT_EQ(0, result.status) << result.err;
      newText = ReadWholeFile(dir / "gen.cpp");
    }
    for (const Ending& ending : kEndings) {
      if (ways.count(ending.way) == 0) continue;
      // No signal ends a Windows program this way, and Windows refuses to
      // cut short a file a program has mapped, which Linux under Wine does
      // not.
      if ((ending.way == Way::kSignal || ending.way == Way::kShrunk) && UnderWine()) continue;
      // A small run is over before any of it can be aimed at.
      const bool aimed = size.components > 3;
      const int tries = ending.way == Way::kShrunk || ending.way == Way::kRewritten ? 3 : 1;
      for (const bool hadOutput : {true, false}) {
        for (int attempt = 0; attempt < tries; ++attempt) {
          SCOPED_TRACE(std::string(size.title) + " manifest, " + ending.title +
                       (hadOutput ? ", over an old output" : ", no old output") + ", try " +
                       std::to_string(attempt));
          const TempDir dir;
          std::string text = manifest;
          const bool faulty =
              ending.way == Way::kManifestFault || ending.way == Way::kFaultAfterFailedWrite;
          if (faulty) {
            text.replace(manifest.rfind("\"static\""), 8, "\"lazy!!\"");
          }
          dir.Write("m.json", text);
          if (hadOutput) {
            dir.Write("gen.cpp", kOld);
            chmod((dir / "gen.cpp").c_str(), kOldMode);
          }
          ProcessOptions limits;
          if (ending.way == Way::kWriteFails || ending.way == Way::kFaultAfterFailedWrite) {
            limits.fileSize = newText.size() / 2;
          }

          const pid_t pid = StartProcess(FerroxArgs(), dir.path(), limits);
          bool caught = false;
          int ended = 0;
          if (ending.way == Way::kSignal) {
            if (aimed) {
              caught = SignalWhenWritten(pid, dir, ending.signal, ending.written, newText.size(),
                                         &ended);
            } else {
              kill(pid, ending.signal);
            }
          } else if (ending.way == Way::kShrunk || ending.way == Way::kRewritten) {
            ChangeWhileRead(ending.way, dir / "m.json", manifest, attempt * (aimed ? 4 : 0));
          }
          // A run that ended before the signal was reaped already.
          const ProcessResult result = ending.way == Way::kSignal && aimed && !caught
                                           ? ResultOf(ended, dir.path())
                                           : WaitProcess(pid, dir.path());

          // What the output path may hold afterwards.
          enum class After { kOld, kNew, kEither } after = After::kOld;
          switch (ending.way) {
            case Way::kManifestFault:
            case Way::kFaultAfterFailedWrite:
              EXPECT_EQ(255, result.status);
              EXPECT_EQ(ConsoleText(kPolicyFault), result.err);
              break;
            case Way::kWriteFails:
              EXPECT_EQ(255, result.status);
              EXPECT_EQ(ConsoleText("Could not write out file at gen.cpp\n"), result.err);
              break;
            case Way::kSignal:
              // A run stopped while writing is ended by the signal, which
              // may still come after the new file is in place; an unaimed
              // one may be done before it comes.
              if (caught) {
                EXPECT_EQ(ending.signal, result.signal);
              }
              if (result.signal != 0) {
                EXPECT_EQ(ending.signal, result.signal);
                after = After::kEither;
              } else {
                EXPECT_EQ(0, result.status) << result.err;
                after = After::kNew;
              }
              break;
            case Way::kShrunk:
            case Way::kRewritten:
              // Read before the change, or refused with a message: never a
              // crash, and never text the unchanged manifest does not give.
              EXPECT_EQ(0, result.signal);
              EXPECT_TRUE(result.status == 0 || result.status == 255) << result.status;
              if (result.status == 0) after = After::kNew;
              if (result.status == 255) {
                EXPECT_NE("", result.err);
              }
              if (ending.way == Way::kRewritten && result.status == 255) {
                EXPECT_TRUE(result.err == ConsoleText(kPolicyFault) ||
                            result.err == ConsoleText("Failed to read manifest file\n"))
                    << result.err;
              }
              break;
          }
          const bool exists = std::filesystem::exists(dir / "gen.cpp");
          const std::string now = exists ? ReadWholeFile(dir / "gen.cpp") : "";
          const bool isNew = exists && now == newText;
          const bool isOld =
              hadOutput ? exists && now == kOld && ModeOf(dir / "gen.cpp") == kOldMode : !exists;
          EXPECT_TRUE(after == After::kOld   ? isOld
                      : after == After::kNew ? isNew
                                             : isOld || isNew)
              << "output of " << now.size() << " bytes, " << (exists ? "" : "absent, ")
              << (isOld   ? "the old one"
                  : isNew ? "the new one"
                          : "neither the old nor the new");
          std::set<std::string> left;
          for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            left.insert(entry.path().filename().string());
          }
          left.erase("m.json");
          left.erase("gen.cpp");
          EXPECT_TRUE(left.empty()) << "left beside the output: " << *left.begin();
        }
      }
    }
  }
}

TEST(RunEndingTest, AFailedRunKeepsTheOldOutput) {
  CheckEndings({Way::kManifestFault, Way::kWriteFails, Way::kFaultAfterFailedWrite});
}

TEST(RunEndingTest, ASignalLeavesTheOldOutputOrTheWholeNewOne) { CheckEndings({Way::kSignal}); }

// A signal the caller ignores is not meant to end the run: sent while the
// output is written, it changes nothing.
TEST(RunEndingTest, ASignalIgnoredFromTheStartStaysIgnored) {
  if (UnderWine()) GTEST_SKIP() << "no such signal on Windows";
  const std::string manifest = Manifest(30000);
  const TempDir dir;
  dir.Write("m.json", manifest);
  ASSERT_EQ(0, RunProcess(FerroxArgs(), dir.path()).status);
  const std::string newText = ReadWholeFile(dir / "gen.cpp");
  for (const double share : {0.0, 0.5, 0.95}) {
    SCOPED_TRACE("SIGINT and SIGHUP at " + std::to_string(share) + " of the writing");
    dir.Write("gen.cpp", kOld);
    ProcessOptions options;
    options.ignoredSignals = {SIGINT, SIGHUP};
    const pid_t pid = StartProcess(FerroxArgs(), dir.path(), options);
    int ended = 0;
    const bool caught = SignalWhenWritten(pid, dir, SIGINT, share, newText.size(), &ended);
    if (caught) kill(pid, SIGHUP);
    const ProcessResult result =
        caught ? WaitProcess(pid, dir.path()) : ResultOf(ended, dir.path());
    EXPECT_EQ(0, result.signal);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_TRUE(ReadWholeFile(dir / "gen.cpp") == newText);
  }
}

TEST(RunEndingTest, AManifestChangedWhileReadIsReadAsItWasOrRefused) {
  CheckEndings({Way::kShrunk, Way::kRewritten});
}

}  // namespace
