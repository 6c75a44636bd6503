// A whole run against a file system in memory: one order of messages for
// every manifest and every output, whatever fails.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ferrox/driver/RunSequence.hpp"
#include "support/FakeFileSystem.hpp"

namespace {

const std::string kPlain =
    "{\"scr\": {\"version\": 1, \"components\": [{\"implementation-class\": \"A\"}]}}";
const std::string kBadPolicy =
    "{\"scr\": {\"version\": 1, \"components\": [{\"implementation-class\": \"A\", "
    "\"references\": [{\"name\": \"r\", \"interface\": \"I\", \"policy\": \"lazy\"}]}]}}";
const std::string kBadPolicyMessage =
    "Invalid value 'lazy' for the name 'policy'. The valid choices are : [static, dynamic]";

std::string RunMessage(FakeFileSystem& files, const std::vector<std::string>& args) {
  try {
    RunGenerator(args, files);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// Every option is found before the manifest is touched, and the
// manifest's fault comes before the output's, whatever the output is.
TEST(RunSequenceTest, OptionsThenManifestThenOutput) {
  const struct {
    const char* title;
    std::vector<std::string> args;
    const char* message;  // none: the manifest's or the output's
  } options[] = {
      {"no --include-headers",
       {"ferrox", "--manifest", "m.json", "--out-file", "out/gen.cpp"},
       "Cannot find option --include-headers"},
      {"an empty header",
       {"ferrox", "--manifest", "m.json", "--out-file", "out/gen.cpp", "--include-headers", "a.h",
        "", "b.h"},
       "invalid string position"},
      {"no --out-file",
       {"ferrox", "--manifest", "m.json", "--include-headers", "a.h"},
       "Cannot find option --out-file"},
      {"good options",
       {"ferrox", "--manifest", "m.json", "--out-file", "out/gen.cpp", "--include-headers", "a.h"},
       nullptr},
  };
  const struct {
    const char* title;
    const char* text;  // none: no manifest
    const char* message;
  } manifests[] = {
      {"no manifest", nullptr, "Failed to open manifest file"},
      {"not JSON", "{", nullptr},
      {"a member fault", kBadPolicy.c_str(), kBadPolicyMessage.c_str()},
      {"a plain manifest", kPlain.c_str(), nullptr},
  };
  const struct {
    const char* title;
    bool closedFolder;  // no temporary: the text is held until the commit
    std::size_t sizeLimit;
    const char* message;
  } outputs[] = {
      {"a temporary", false, std::string::npos, nullptr},
      {"written in place", true, std::string::npos, nullptr},
      {"a temporary on a full disk", false, 0, "Could not write out file at out/gen.cpp"},
      {"a folder that takes no new file, no file in it", true, std::string::npos,
       "Could not open out file at out/gen.cpp"},
  };
  for (const auto& option : options) {
    for (const auto& manifest : manifests) {
      for (const auto& output : outputs) {
        SCOPED_TRACE(std::string(option.title) + ", " + manifest.title + ", " + output.title);
        FakeFileSystem files;
        if (manifest.text) files.Put("m.json", manifest.text);
        if (output.closedFolder) files.closedFolders.insert("out");
        const bool hadOutput = output.message == nullptr || output.closedFolder == false;
        if (hadOutput) files.Put("out/gen.cpp", "old");
        files.sizeLimit = output.sizeLimit;
        const std::string message = RunMessage(files, option.args);
        if (option.message) {
          EXPECT_EQ(option.message, message);
        } else if (manifest.message) {
          EXPECT_EQ(manifest.message, message);
        } else if (manifest.text == std::string("{")) {
          EXPECT_EQ(0u, message.find("* Line 1, Column 2")) << message;
        } else if (output.message) {
          EXPECT_EQ(output.message, message);
        } else {
          EXPECT_EQ("", message);
        }
        // Nothing beside the output is left; it holds the old text unless
        // the run succeeded.
        EXPECT_EQ((std::set<std::string>{}), files.Others({"m.json", "out/gen.cpp"}));
        if (hadOutput && !message.empty()) {
          EXPECT_EQ("old", files.entries.at("out/gen.cpp").bytes);
        }
      }
    }
  }
}

// A manifest first read as plainly valid and then found not to be: what
// was rendered of it is dropped, and the document path writes the text.
TEST(RunSequenceTest, AManifestFoundUnusualLateIsWrittenByTheDocumentPath) {
  std::string components;
  for (int i = 0; i < 20000; ++i) {
    components += std::string(i > 0 ? "," : "") + "{\"implementation-class\": \"ns::C" +
                  std::to_string(i) + "\"}";
  }
  const std::string text = "{\"scr\": {\"version\": 1, \"components\": [" + components + "]}}";
  FakeFileSystem plain;
  plain.Put("m.json", text);
  FakeFileSystem commented;
  commented.Put("m.json", text + " // read through the document");
  const std::vector<std::string> args = {"ferrox",  "--manifest",        "m.json", "--out-file",
                                         "gen.cpp", "--include-headers", "a.h"};
  ASSERT_EQ("", RunMessage(plain, args));
  ASSERT_EQ("", RunMessage(commented, args));
  EXPECT_TRUE(plain.entries.at("gen.cpp").bytes == commented.entries.at("gen.cpp").bytes);
  EXPECT_GT(plain.entries.at("gen.cpp").bytes.size(), std::size_t{1} << 20);
}

}  // namespace
