/*
 * Tests the document path in its stages: text to JSON value, value to component records, and file
 * to records, with tables that pair an input with the exact error expected. Most tests need no
 * file and go through ParseJson, or through ParseDocument, which adds the record stage. The tests
 * at the end open a ManifestFile, and most of them offer it to the quick reader first, then hand
 * the same object to the document path, so what the first reader did to the file matters to the
 * second.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <sstream>
#include <stdexcept>

#include "ferrox/manifest/ManifestLoader.hpp"
#include "ferrox/manifest/QuickReader.hpp"
#include "support/ExpectThrowMessage.hpp"
#include "support/FakeFileSystem.hpp"
#include "support/JsonText.hpp"
#include "support/ReaderVersion.hpp"

namespace {

// Ends in a slash, so a file name can be appended directly, and the bare value serves as a
// directory path in the test of unreadable manifests.
const std::string kFixtures = std::string(FERROX_TEST_DATA_DIR) + "/fixtures/";

std::string Syntax(int line, int column, const std::string& description) {
  return "* Line " + std::to_string(line) + ", Column " + std::to_string(column) + "\n  " +
         description + "\n";
}

TEST(ManifestLoaderTest, ReaderSettingsAreValidAndStrictAboutCommasAndDuplicates) {
  Json::CharReaderBuilder builder;
  builder.settings_ = ManifestReaderSettings();
  Json::Value invalid;
  // validate() returns false for a key JsonCpp does not know and puts it in "invalid", so a
  // misspelt setting fails here instead of being ignored.
  EXPECT_TRUE(builder.validate(&invalid)) << invalid.toStyledString();
  // Lookups through a const reference add no members; a key that is not there reads as null, which
  // asBool() turns into false.
  const Json::Value& settings = builder.settings_;
  EXPECT_TRUE(settings["rejectDupKeys"].asBool());
  EXPECT_FALSE(settings["allowTrailingCommas"].asBool());
  EXPECT_TRUE(settings["collectComments"].asBool());
  EXPECT_TRUE(settings["allowComments"].asBool());
  EXPECT_FALSE(settings["strictRoot"].asBool());
  EXPECT_FALSE(settings["failIfExtra"].asBool());
  EXPECT_FALSE(settings["allowSpecialFloats"].asBool());
  // The nesting test depends on this number: 1000 levels pass and 1001 do not.
  EXPECT_EQ(1000, settings["stackLimit"].asInt());
  EXPECT_TRUE(settings["skipBom"].asBool());
}

TEST(ManifestLoaderTest, UnacceptableJsonGivesTheCollectedErrorText) {
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"", Syntax(1, 1, "Syntax error: value, object or array expected.")},
      {"  \n // only a comment\n", Syntax(3, 1, "Syntax error: value, object or array expected.")},
      {"{\"a\": 1, \"a\": 2}", Syntax(1, 10, "Duplicate key: 'a'")},
      {"{\"o\": {\"a\": {\"k\": 1, \"k\": 1}}}", Syntax(1, 22, "Duplicate key: 'k'")},
      {"{\"a\": [1,]}", Syntax(1, 10, "Syntax error: value, object or array expected.")},
      {"{\"a\": 1,}", Syntax(1, 9, "Missing '}' or object member name")},
      {"[1,,2]", Syntax(1, 4, "Syntax error: value, object or array expected.")},
      {"{'a': 1}", Syntax(1, 2, "Missing '}' or object member name")},
      {"{\"a\": NaN}", Syntax(1, 7, "Syntax error: value, object or array expected.")},
      {"{\r\n\"a\" 1}", Syntax(2, 5, "Missing ':' after object member name")},
  };
  for (const auto& c : cases) {
    EXPECT_THROW_MSG(ParseJson(c.text), std::runtime_error, c.message);
  }
}

TEST(ManifestLoaderTest, LinkedReaderIsTheOneTheBuildFound) {
  // The macro holds major, minor and patch in its three upper bytes; the shift drops the lowest
  // byte, so 1.2.3 would compare as 0x010203.
  EXPECT_EQ(kLinkedJsonCpp, static_cast<unsigned long>(JSONCPP_VERSION_HEXA >> 8));
}

// What a newer reader reads differently; ferrox reports what the linked one
// reports. An empty expectation means the text is accepted.
TEST(ManifestLoaderTest, WhatNewerReadersReadDifferently) {
  // ByReader takes the version that brought the change, the outcome before it, then the outcome
  // from it on. In the comment case the older reader takes "b" in the comma's place and fails at
  // the colon, column 20; the newer one stops at "b" itself, column 17.
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"{\"a\": 1e400}",
       ByReader(kHugeNumbersReadAsInfinity, Syntax(1, 7, "'1e400' is not a number."), "")},
      {"{\"a\": -2e308}",
       ByReader(kHugeNumbersReadAsInfinity, Syntax(1, 7, "'-2e308' is not a number."), "")},
      {"{\"a\": 1 /* c */ \"b\": 2}",
       ByReader(kCommentIsNoComma, Syntax(1, 20, "Missing '}' or object member name"),
                Syntax(1, 17, "Missing ',' or '}' in object declaration"))},
      {"{\"a\": \"x\ty\"}", ByReader(kControlCharactersRefused, "",
                                     Syntax(1, 7, "Control character in string") +
                                         "See Line 1, Column 9 for detail.\n")},
      {"{\"a\": \"x\x01\ny\"}", ByReader(kControlCharactersRefused, "",
                                         Syntax(1, 7, "Control character in string") +
                                             "See Line 1, Column 9 for detail.\n")},
  };
  for (const auto& c : cases) {
    if (c.message.empty()) {
      EXPECT_NO_THROW(ParseJson(c.text)) << c.text;
    } else {
      EXPECT_THROW_MSG(ParseJson(c.text), std::runtime_error, c.message);
    }
  }
  // Older readers throw on this text, so the value can be looked at only from that version on.
  // Infinity lies outside the range of int, so it can't pass for one.
  if (kLinkedJsonCpp >= kHugeNumbersReadAsInfinity) {
    EXPECT_FALSE(ParseJson("{\"a\": 1e400}")["a"].isInt());
  }
}

TEST(ManifestLoaderTest, AcceptsWhatTheDefaultsAccept) {
  // Reading stops at the end of the root, so the broken second object is never parsed.
  EXPECT_EQ(1, ParseJson("{\"a\": 1} {\"b\"")["a"].asInt());
  // Keys must be unique within one object only: "k" may appear in both "o" and "p".
  EXPECT_EQ(2u, ParseJson("{\"o\": {\"k\": 1}, \"p\": {\"k\": 1}}").size());
  EXPECT_TRUE(ParseJson("null").isNull());
}

TEST(ManifestLoaderTest, NestingBeyondTheStackLimitIsTheReadersOwnError) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_NO_THROW(ParseJson(nested(1000)));
  // The reader throws this itself instead of collecting it, so the message has no line or column.
  // JsonCpp's exception is no std::runtime_error, hence the wider type.
  EXPECT_THROW_MSG(ParseJson(nested(1001)), std::exception, "Exceeded stackLimit in readValue().");
}

// Runs both stages, so an exception may come from either; callers that test the record stage must
// pass valid JSON.
std::vector<ComponentSpec> ParseDocument(const std::string& text) {
  return ParseManifestDocument(ParseJson(text));
}

TEST(ManifestLoaderTest, OuterLevelFaultsInCheckingOrder) {
  const std::string kObject =
      "Invalid value for the name 'scr'. Expected non-empty JSON object i.e. collection of "
      "name/value pairs";
  // Null counts as missing. The version is checked before the components are looked at, so version
  // 2 with garbage components reports the version. 2147483648 is one more than an int holds and is
  // refused as a type, while -1 is an int and is reported as unsigned: 4294967296 - 1 =
  // 4294967295.
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"null", "Mandatory name 'scr' missing from the manifest"},
      {"{}", "Mandatory name 'scr' missing from the manifest"},
      {"{\"scr\": null}", "Mandatory name 'scr' missing from the manifest"},
      {"{\"Scr\": {\"version\": 1}}", "Mandatory name 'scr' missing from the manifest"},
      {"{\"scr\": {}}", kObject},
      {"{\"scr\": [1]}", kObject},
      {"{\"scr\": \"x\"}", kObject},
      {"{\"scr\": {\"components\": 1}}", "Mandatory name 'version' missing from the manifest"},
      {"{\"scr\": {\"version\": null}}", "Mandatory name 'version' missing from the manifest"},
      {"{\"scr\": {\"version\": \"1\"}}", "Invalid value for the name 'version'. Expected int"},
      {"{\"scr\": {\"version\": 1.5}}", "Invalid value for the name 'version'. Expected int"},
      {"{\"scr\": {\"version\": true}}", "Invalid value for the name 'version'. Expected int"},
      {"{\"scr\": {\"version\": 2147483648}}",
       "Invalid value for the name 'version'. Expected int"},
      {"{\"scr\": {\"version\": 2, \"components\": \"garbage\"}}",
       "Unsupported manifest file version '2'"},
      {"{\"scr\": {\"version\": 0}}", "Unsupported manifest file version '0'"},
      {"{\"scr\": {\"version\": -1}}", "Unsupported manifest file version '4294967295'"},
      {"{\"scr\": {\"version\": -2}}", "Unsupported manifest file version '4294967294'"},
      {"{\"scr\": {\"version\": 1}}", "Mandatory name 'components' missing from the manifest"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW_MSG(ParseDocument(c.text), std::runtime_error, c.message);
  }
}

TEST(ManifestLoaderTest, NonObjectRootRaisesTheLibraryError) {
  for (const char* root : {"[]", "\"scr\"", "1", "false"}) {
    // Looking up a member in a value that is neither an object nor null makes JsonCpp throw; a
    // null root instead reports "scr" as missing, as the table above shows.
    EXPECT_THROW(ParseDocument(root), Json::LogicError) << root;
  }
}

TEST(ManifestLoaderTest, VersionWrittenAsARealWithoutFractionIsOne) {
  // JsonCpp counts a real as an int when it has no fraction and fits, so 1.0 passes where 1.5 is
  // refused. The quick reader declines 1.0, which leaves it to this path.
  const auto components = ParseDocument(
      "{\"scr\": {\"version\": 1.0, \"components\": [{\"implementation-class\": \"A\"}]}}");
  ASSERT_EQ(1u, components.size());
  EXPECT_EQ("A", components[0].implementationClass);
}

TEST(ManifestLoaderTest, CreateManifestParserKnowsOnlyVersionOne) {
  EXPECT_NE(nullptr, dynamic_cast<ManifestParserImplV1*>(CreateManifestParser(1).get()));
  // This is the number a manifest's version of -1 becomes.
  EXPECT_THROW_MSG(CreateManifestParser(4294967295u), std::runtime_error,
                   "Unsupported manifest file version '4294967295'");
}

std::vector<ComponentSpec> DocumentRecords(ManifestFile& manifest) {
  return ReadManifestDocument(manifest).components;
}

TEST(ManifestLoaderTest, CommentsAndTrailingDocumentsDoNotChangeTheRecords) {
  SystemFileSystem files;
  ManifestFile commentedFile(kFixtures + "commented.json", files);
  ManifestFile plainFile(kFixtures + "plain.json", files);
  std::vector<ComponentSpec> plain;
  // The quick reader hands over its records one by one through a callback, so they have to be
  // gathered here for the comparison.
  const auto keep = [&plain](const ComponentSpec& component) { plain.push_back(component); };
  // A comment sends a manifest down the document path.
  ASSERT_FALSE(QuickReadManifest(commentedFile, [](const ComponentSpec&) {}));
  ASSERT_TRUE(QuickReadManifest(plainFile, keep));
  const std::vector<ComponentSpec> commented = DocumentRecords(commentedFile);
  ASSERT_EQ(1u, commented.size());
  ASSERT_EQ(1u, plain.size());
  EXPECT_EQ(plain[0].implementationClass, commented[0].implementationClass);
  EXPECT_EQ(plain[0].service.interfaces, commented[0].service.interfaces);
  EXPECT_EQ("singleton", commented[0].service.scope);
}

TEST(ManifestLoaderTest, UnreadableManifestsFailToOpen) {
  SystemFileSystem files;
  // A directory opens but is no manifest.
  for (const std::string& path : {kFixtures + "absent.json", kFixtures, std::string("/")}) {
    EXPECT_THROW_MSG(ManifestFile(path, files), std::runtime_error, "Failed to open manifest file");
  }
  ManifestFile empty("/dev/null", files);
  EXPECT_THROW_MSG(DocumentRecords(empty), std::runtime_error,
                   Syntax(1, 1, "Syntax error: value, object or array expected."));
}

TEST(ManifestLoaderTest, ReadFailureAfterOpenIsReported) {
  FakeFileSystem files;
  files.Put("m.json", "{\"scr\": 1}");
  ManifestFile manifest("m.json", files);
  // Set only after the constructor has opened the file, so that the failure falls on the read. The
  // quick reader must throw here: returning false would mean that the document path should try the
  // text.
  files.readFails = true;
  EXPECT_THROW_MSG(QuickReadManifest(manifest, [](const ComponentSpec&) {}), std::runtime_error,
                   "Failed to read manifest file");
  EXPECT_THROW_MSG(DocumentRecords(manifest), std::runtime_error, "Failed to read manifest file");
}

// A manifest that cannot be read again from its start (a pipe) is read
// through the document from what the quick reader took of it.
TEST(ManifestLoaderTest, APipeIsReadOnceOnEitherPath) {
  FakeFileSystem files;
  files.Put("m.json",
            "{\"scr\": {\"version\": 1, \"components\": [{\"implementation-class\": "
            "\"A\"}]}} // a comment");
  // Must be set before the ManifestFile is made, so that it opens the entry as something other
  // than a regular file.
  files.entries["m.json"].status.kind = FileStatus::Kind::kOther;
  ManifestFile manifest("m.json", files);
  ASSERT_FALSE(QuickReadManifest(manifest, [](const ComponentSpec&) {}));
  // Has to be the same ManifestFile, since it holds the text the quick reader already took.
  const std::vector<ComponentSpec> records = DocumentRecords(manifest);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ("A", records[0].implementationClass);
}

}  // namespace
