/*
 * Runs the ferrox program as a child process on extreme or unusual input and checks its exit
 * status, its error text and the file it writes. Each test makes a temporary directory, writes
 * manifests into it and starts ferrox there. The inputs range from deep nesting, huge names and
 * odd bytes to pipes, very large manifests and outputs that cannot be opened. Where the linked
 * JSON reader decides the outcome, the expectation is chosen by its version. Tests on pipes need a
 * second thread at the other end, joined before its results are used.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/FerroxUnderTest.hpp"
#include "support/Golden.hpp"
#include "support/ReaderVersion.hpp"
#include "support/RunProcess.hpp"
#include "support/TempDir.hpp"

namespace {

const std::string kData = FERROX_TEST_DATA_DIR;

// The child runs in the temporary directory, so bare names for the manifest and the output resolve
// there, while an absolute path such as /dev/null is used as it is.
ProcessResult RunFerrox(const TempDir& dir, const std::string& manifest,
                        const std::string& output = "gen.cpp") {
  return RunProcess(
      {FerroxPath(), "--manifest", manifest, "--out-file", output, "--include-headers", "a.h"},
      dir.path());
}

// Everything stands on one line, and the column numbers in the expected messages count along it:
// the text before the components is 38 characters, so the first component starts at column 39.
std::string Manifest(const std::string& components) {
  return "{\"scr\": {\"version\": 1, \"components\": [" + components + "]}}";
}

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

TEST(HostileInputTest, NestingUpToTheLimitIsReadAndBeyondItIsRefused) {
  // Root, "scr", "components" and the component make four levels.
  const auto nested = [](int depth) {
    // For 1000 levels this leaves 996 opening brackets, each closed again. The depth must be at
    // least 4, or the count turns negative and is no valid string length.
    const int inner = depth - 4;
    return Manifest("{\"implementation-class\": \"A\", \"deep\": " + std::string(inner, '[') +
                    std::string(inner, ']') + "}");
  };
  const TempDir dir;
  dir.Write("ok.json", nested(1000));
  dir.Write("deep.json", nested(1001));
  const ProcessResult ok = RunFerrox(dir, "ok.json");
  EXPECT_EQ(0, ok.status) << ok.err;
  const ProcessResult deep = RunFerrox(dir, "deep.json");
  EXPECT_EQ(255, deep.status);
  EXPECT_EQ(ConsoleText("Exceeded stackLimit in readValue().\n"), deep.err);
}

TEST(HostileInputTest, HugeNameIsCopiedThrough) {
  const TempDir dir;
  // Large enough that work growing faster than the name would not finish.
  const std::string name(8 * 1000 * 1000, 'n');
  // A one-letter name gives the baseline: the huge output must be longer by 3 times 7,999,999
  // bytes.
  dir.Write("small.json", Manifest("{\"implementation-class\": \"n\"}"));
  dir.Write("huge.json", Manifest("{\"implementation-class\": \"" + name + "\"}"));
  ASSERT_EQ(0, RunFerrox(dir, "small.json", "small.cpp").status);
  const ProcessResult huge = RunFerrox(dir, "huge.json", "huge.cpp");
  ASSERT_EQ(0, huge.status) << huge.err;
  // The name stands in both function names and the creation line.
  EXPECT_EQ(std::filesystem::file_size(dir / "small.cpp") + 3 * (name.size() - 1),
            std::filesystem::file_size(dir / "huge.cpp"));
}

TEST(HostileInputTest, OddBytesInNamesAreCopiedVerbatim) {
  const TempDir dir;
  const ProcessResult result =
      RunProcess({FerroxPath(), "--manifest", kData + "/fixtures/hostile-names.json", "--out-file",
                  "gen.cpp", "--include-headers", "h\"\\.h"},
                 dir.path());
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_TRUE(ReadWholeFile(kData + "/golden/hostile_names.cpp") == ReadWholeFile(dir / "gen.cpp"))
      << GoldenAdvice("tests/driver/golden/hostile_names.cpp");
}

TEST(HostileInputTest, VersionNumbersAtTheEdges) {
  // 4294967297 is 2^32 + 1 and would pass as version 1 if it were cut to 32 bits, so it has to be
  // refused by range. 1e0 is accepted as 1, which shows in the complaint moving on to the missing
  // components.
  const struct {
    const char* version;
    std::string err;
  } cases[] = {
      {"-0", "Unsupported manifest file version '0'\n"},
      // A newer reader takes it for an infinity, which is no int.
      {"1e400",
       ByReader(kHugeNumbersReadAsInfinity, "* Line 1, Column 21\n  '1e400' is not a number.\n\n",
                "Invalid value for the name 'version'. Expected int\n")},
      {"4294967297", "Invalid value for the name 'version'. Expected int\n"},
      {"1e0", "Mandatory name 'components' missing from the manifest\n"},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    dir.Write("m.json", std::string("{\"scr\": {\"version\": ") + c.version + "}}");
    const ProcessResult result = RunFerrox(dir, "m.json");
    EXPECT_EQ(255, result.status) << c.version;
    EXPECT_EQ(ConsoleText(c.err), result.err) << c.version;
    EXPECT_FALSE(std::filesystem::exists(dir / "gen.cpp"));
  }
}

// The reader decides what is JSON; ferrox's own checks and output are the
// same whichever reader that is.
TEST(HostileInputTest, ReaderVerdictsAreTheLinkedReadersOwn) {
  const TempDir dir;
  dir.Write("plain.json", Manifest("{\"implementation-class\": \"A\"}"));
  dir.Write("huge.json", Manifest("{\"implementation-class\": \"A\", \"n\": 1e400}"));
  dir.Write("tab.json", Manifest("{\"implementation-class\": \"A\tB\"}"));
  ASSERT_EQ(0, RunFerrox(dir, "plain.json", "plain.cpp").status);

  // The number sits in a member that has no part in the output, so a reader that accepts it must
  // lead to the same text as the plain manifest.
  const ProcessResult huge = RunFerrox(dir, "huge.json", "huge.cpp");
  if (kLinkedJsonCpp >= kHugeNumbersReadAsInfinity) {
    ASSERT_EQ(0, huge.status) << huge.err;
    EXPECT_EQ(ReadWholeFile(dir / "plain.cpp"), ReadWholeFile(dir / "huge.cpp"));
  } else {
    // Column 74 is where 1e400 starts: 38 characters of the wrapper and 35 of the component stand
    // before it.
    EXPECT_EQ(ConsoleText("* Line 1, Column 74\n  '1e400' is not a number.\n\n"), huge.err);
  }

  const ProcessResult tab = RunFerrox(dir, "tab.json", "tab.cpp");
  if (kLinkedJsonCpp >= kControlCharactersRefused) {
    // The message names two places: column 64, where the string opens, and column 66, where the
    // tab follows the quote and the A.
    EXPECT_EQ(255, tab.status);
    EXPECT_EQ(ConsoleText("* Line 1, Column 64\n  Control character in string\n"
                          "See Line 1, Column 66 for detail.\n\n"),
              tab.err);
    EXPECT_FALSE(std::filesystem::exists(dir / "tab.cpp"));
  } else {
    ASSERT_EQ(0, tab.status) << tab.err;
    EXPECT_NE(std::string::npos, ReadWholeFile(dir / "tab.cpp").find("NewInstance_A\tB()"));
  }
}

TEST(HostileInputTest, SpecialFilesAsManifest) {
  const TempDir dir;
  // Reading the null device gives no bytes at all, so the refusal is the reader's syntax error at
  // the first column.
  const ProcessResult null = RunFerrox(dir, "/dev/null");
  EXPECT_EQ(255, null.status);
  EXPECT_EQ(ConsoleText("* Line 1, Column 1\n  Syntax error: value, object or array expected.\n\n"),
            null.err);

  // A pipe is read to its end like a file.
  ASSERT_EQ(0, mkfifo((dir / "pipe.json").c_str(), 0600));
  // Opening a pipe for writing waits until the other end is opened for reading, so this needs a
  // thread of its own while ferrox runs. The temporary stream closes at the end of the statement,
  // which gives ferrox its end of input.
  std::thread writer([&dir] {
    std::ofstream(dir / "pipe.json") << Manifest("{\"implementation-class\": \"Piped\"}");
  });
  const ProcessResult piped = RunFerrox(dir, "pipe.json");
  writer.join();
  EXPECT_EQ(0, piped.status) << piped.err;
  EXPECT_NE(std::string::npos, ReadWholeFile(dir / "gen.cpp").find("NewInstance_Piped()"));
}

TEST(HostileInputTest, AFifoAsOutputIsOpenedOnlyOnceTheManifestIsRead) {
  const TempDir dir;
  ASSERT_EQ(0, mkfifo((dir / "out.cpp").c_str(), 0600));
  // With no reader, opening it would wait for ever.
  dir.Write("bad.json", Manifest("{\"implementation-class\": \"A\", \"inject-references\": 1}"));
  const ProcessResult refused = RunFerrox(dir, "bad.json", "out.cpp");
  EXPECT_EQ(255, refused.status);
  EXPECT_NE(std::string::npos, refused.err.find("inject-references")) << refused.err;

  // Windows has no FIFOs: under Wine one is not written as the device it is.
  if (std::getenv("FERROX_UNDER_WINE") != nullptr) return;
  dir.Write("m.json", Manifest("{\"implementation-class\": \"Piped\"}"));
  std::string received;
  // Started before ferrox, whose open for writing waits for this end. The string is filled by this
  // thread, so it may be looked at only after the join.
  std::thread reader([&dir, &received] { received = ReadWholeFile(dir / "out.cpp"); });
  const ProcessResult piped = RunFerrox(dir, "m.json", "out.cpp");
  reader.join();
  EXPECT_EQ(0, piped.status) << piped.err;
  EXPECT_NE(std::string::npos, received.find("NewInstance_Piped()"));
}

TEST(HostileInputTest, HundredThousandComponents) {
  const TempDir dir;
  std::string components;
  for (int i = 0; i < 100000; ++i) {
    if (i > 0) components += ",";
    components += "{\"implementation-class\": \"ns::C" + std::to_string(i) +
                  "\", \"references\": [{\"name\": \"r\", \"interface\": \"I\"}]}";
  }
  dir.Write("m.json", Manifest(components));
  const ProcessResult result = RunFerrox(dir, "m.json");
  ASSERT_EQ(0, result.status) << result.err;
  const std::string source = ReadWholeFile(dir / "gen.cpp");
  EXPECT_EQ(100000u, Count(source, "NewInstance_"));
  EXPECT_EQ(100000u, Count(source, "DeleteInstance_"));
  EXPECT_NE(std::string::npos, source.find("NewInstance_ns_C99999()"));
}

// Large enough to be read through many windows, with components larger
// than a window and runs of space between them.
std::string LargeManifest(const std::string& last) {
  // Two shapes could mislead a scan for component boundaries: one nests an implementation-class in
  // an unused member, another holds ", {" inside a string.
  const std::string shapes[] = {
      "{\"implementation-class\": \"ns::A\", \"references\": [{\"name\": \"r\", "
      "\"interface\": \"I\"},\n  {\"name\": \"s\", \"interface\": \"J\", \"policy\": "
      "\"dynamic\"}]}",
      "{\"implementation-class\": \"ns::B\", \"x\": [{\"implementation-class\": \"Fake\"}]}",
      "{\"implementation-class\": \"ns::C\", \"y\": \", {\", \"service\": {\"interfaces\": [\"" +
          std::string(100000, 'I') + "\"]}}",
      "{\"implementation-class\": \"ns::D\"}" + std::string(70000, ' '),
  };
  std::string components;
  for (int i = 0; i < 60000; ++i) {
    // Even i take the first shape, 30,000 in all. Of the odd ones, 60 take the long interface, 60
    // the run of spaces, and the other 29,880 the nested member. Each ends in a comma, so last
    // must hold a component.
    components += shapes[i % 2 == 0 ? 0 : i % 1000 == 1 ? 2 : i % 1000 == 3 ? 3 : 1] + ",\n";
  }
  return Manifest(components + last);
}

TEST(HostileInputTest, ALargeManifestIsWrittenAsTheDocumentPathWritesIt) {
  const TempDir dir;
  const std::string last = "{\"implementation-class\": \"ns::Last\"}";
  const std::string manifest = LargeManifest(last);
  dir.Write("m.json", manifest);
  // A comment sends it down the document path, after a full quick check.
  dir.Write("commented.json", manifest.substr(0, manifest.size() - 1) + "/* end */}");
  const ProcessResult quick = RunFerrox(dir, "m.json", "quick.cpp");
  ASSERT_EQ(0, quick.status) << quick.err;
  const ProcessResult document = RunFerrox(dir, "commented.json", "document.cpp");
  ASSERT_EQ(0, document.status) << document.err;
  const std::string source = ReadWholeFile(dir / "quick.cpp");
  EXPECT_TRUE(source == ReadWholeFile(dir / "document.cpp"));
  // The loop gives 60,000 components and last one more; the nested "Fake" class must not add to
  // the count.
  EXPECT_EQ(60001u, Count(source, "NewInstance_"));

  // A fault anywhere stops the run before any output, with the document
  // path's message.
  const std::string fault =
      "{\"implementation-class\": \"A\", \"references\": [{\"name\": \"r\", \"interface\": "
      "\"I\", \"policy\": \"Lazy\"}]}";
  // Searching back from the midpoint and adding 2 lands just past a comma and a newline, so the
  // fault followed by its own comma goes in without breaking the JSON.
  const std::size_t middle = manifest.rfind(",\n", manifest.size() / 2) + 2;
  dir.Write("late.json", LargeManifest(fault));
  dir.Write("middle.json", manifest.substr(0, middle) + fault + ",\n" + manifest.substr(middle));
  for (const char* name : {"late.json", "middle.json"}) {
    const ProcessResult refused = RunFerrox(dir, name, "refused.cpp");
    EXPECT_EQ(255, refused.status) << name;
    EXPECT_EQ(ConsoleText("Invalid value 'lazy' for the name 'policy'. The valid choices are : "
                          "[static, dynamic]\n"),
              refused.err)
        << name;
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.cpp")) << name;
  }
}

TEST(HostileInputTest, UnwritableOutputPaths) {
  const TempDir dir;
  dir.Write("m.json", Manifest("{\"implementation-class\": \"A\"}"));
  std::filesystem::create_directory(dir / "out");
  const ProcessResult directory = RunFerrox(dir, "m.json", "out");
  EXPECT_EQ(255, directory.status);
  EXPECT_EQ(ConsoleText("Could not open out file at out\n"), directory.err);

  // The file has content, so the last check can tell a file left alone from one emptied by the
  // attempt to open it.
  dir.Write("ro.cpp", "kept");
  chmod((dir / "ro.cpp").c_str(), 0444);
  std::vector<std::string> argv = {FerroxPath(), "--manifest",        "m.json", "--out-file",
                                   "ro.cpp",     "--include-headers", "a.h"};
  if (geteuid() == 0) {
    // Root writes through file modes; run as nobody to see the refusal.
    chmod(dir.path().c_str(), 0755);
    // The other user must be able to enter the directory and read the manifest; otherwise the run
    // could fail before it reaches the output file.
    chmod((dir / "m.json").c_str(), 0644);
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  const ProcessResult readOnly = RunProcess(argv, dir.path());
  EXPECT_EQ(255, readOnly.status);
  EXPECT_EQ(ConsoleText("Could not open out file at ro.cpp\n"), readOnly.err);
  EXPECT_EQ("kept", ReadWholeFile(dir / "ro.cpp"));
}

}  // namespace
