#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ferrox/manifest/JsonCursor.hpp"
#include "ferrox/manifest/QuickReader.hpp"
#include "support/DocumentPath.hpp"
#include "support/Files.hpp"
#include "support/QuickRecords.hpp"
#include "support/Records.hpp"

namespace {

// Whenever the quick reader gives records, the document path accepts the
// same text and gives equal records.
void ExpectSameAsDocument(const std::string& text, const std::string& title) {
  const auto quick = QuickRecords(text);
  if (!quick) return;
  const DocumentOutcome document = ReadByDocument(text);
  ASSERT_TRUE(document.accepted) << title << ": the document path says " << document.message;
  EXPECT_TRUE(SameRecords(document.components, *quick)) << title;
}

TEST(QuickReaderTest, EveryManifestFixtureReadsAlikeByBothPaths) {
  const std::filesystem::path root = std::filesystem::path(FERROX_TEST_DATA_DIR) / "../..";
  // The fixtures that are plainly valid must take the quick way.
  const std::set<std::string> quick = {"plain.json", "valid.json", "module.manifest.json",
                                       "greeter.manifest.json"};
  std::set<std::string> taken;
  std::size_t seen = 0;
  std::istringstream folders(ReadWholeFile((root / "tests/support/manifest-folders.txt").string()));
  for (std::string folder; std::getline(folders, folder);) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      if (entry.path().extension() != ".json") continue;
      const std::string text = ReadWholeFile(entry.path().string());
      ++seen;
      ExpectSameAsDocument(text, entry.path().string());
      if (QuickRecords(text)) taken.insert(entry.path().filename().string());
    }
  }
  EXPECT_GE(seen, 10u);
  EXPECT_EQ(quick, taken);
}

// The text in a buffer of its exact size, so that a read past its end is a
// read past the allocation, which AddressSanitizer reports.
bool QuickReadExactBuffer(const std::string& text) {
  const std::vector<char> buffer(text.begin(), text.end());
  return QuickRecords(std::string_view(buffer.data(), buffer.size())).has_value();
}

// Builds objects inside one another around a zero: `Nested(2)` gives `{"a": {"a": 0}}`. Each level
// costs six bytes to open and one to close, so a depth of 1000000 makes a text of 7000001 bytes.
// The loop keeps the helper itself from recursing.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"a\": ";
  return text + "0" + std::string(static_cast<std::size_t>(depth), '}');
}

// Both arguments are pasted in unchecked, which is what lets the tests plant faults. `component`
// may be empty, broken, or several components with their own commas. `around` lands after the
// brace that closes "scr", so it must bring its own leading comma, as in `, "other": ""`.
std::string Manifest(const std::string& component, const std::string& around = "") {
  return "{\"scr\": {\"version\": 1, \"components\": [" + component + "]}" + around + "}";
}

TEST(QuickReaderTest, TakesPlainInputAndLeavesTheUnusualToTheDocument) {
  const std::string a = "\"implementation-class\": \"A\"";
  // A manifest that stops inside its component.
  const std::string cut = "{\"scr\": {\"version\": 1, \"components\": [{" + a;
  // Several rows mark a boundary by pairs: nine digits are taken and ten are not, ten levels of
  // arrays are taken and a hundred are not. Key lengths 1 and 65 leave the same remainder modulo
  // 64, so one row shows that such keys are not mistaken for duplicates and another that a real
  // duplicate among them is still found. The "truncated" row keeps 40 bytes: 38 reach through the
  // `[` of the components, and the other two are the component's brace and the opening quote of
  // its first key.
  const struct {
    const char* title;
    std::string text;
    // False means only that the quick reader gives no result. The document path may accept the
    // same text, as it does for the trailing comma after an empty key.
    bool quick;
  } cases[] = {
      {"plain", Manifest("{" + a + "}"), true},
      {"every member",
       Manifest("{" + a +
                ", \"inject-references\": false, \"service\": {\"scope\": "
                "\"BUNDLE\", \"interfaces\": [\"I\", \"I\"]}, \"references\": "
                "[{\"name\": \"r\", \"interface\": \"J\", \"cardinality\": \"0..N\", "
                "\"policy\": \"Dynamic\", \"policy-option\": \"greedy\", \"target\": "
                "\"(x=1)\"}]}"),
       true},
      {"null choices keep their defaults",
       Manifest("{" + a +
                ", \"service\": {\"scope\": null, \"interfaces\": [\"I\"]}, "
                "\"references\": [{\"name\": \"r\", \"interface\": \"J\", \"policy\": null}]}"),
       true},
      {"raw UTF-8 bytes", Manifest("{\"implementation-class\": \"\xC3\xA9t\xC3\xA9\"}"), true},
      {"ignored members of every kind",
       Manifest("{" + a + ", \"x\": [0, -12, 123456789, true, false, null, {\"a\": [[]]}, {}]}",
                ", \"other\": \"\""),
       true},
      {"whitespace of every kind", "\t\r\n " + Manifest("{" + a + "}") + " \n\t\r", true},
      {"ten levels deep", Manifest("{" + a + ", \"x\": [[[[[[[[[[]]]]]]]]]]}"), true},
      // What follows is left to the document path, whatever it makes of it.
      {"a comment", Manifest("{" + a + "} // c"), false},
      {"a block comment", Manifest("{" + a + "/* c */}"), false},
      {"a byte-order mark", "\xEF\xBB\xBF" + Manifest("{" + a + "}"), false},
      {"an escape", Manifest("{\"implementation-class\": \"\\u0041\"}"), false},
      {"an escaped key", Manifest("{\"implementation\\u002dclass\": \"A\"}"), false},
      {"a control byte in a string", Manifest("{\"implementation-class\": \"A\x01\"}"), false},
      {"a form feed between tokens", Manifest("{" + a + "}\f"), false},
      {"version 1.0", "{\"scr\": {\"version\": 1.0, \"components\": [{" + a + "}]}}", false},
      {"version 01", "{\"scr\": {\"version\": 01, \"components\": [{" + a + "}]}}", false},
      {"version 2", "{\"scr\": {\"version\": 2, \"components\": [{" + a + "}]}}", false},
      {"a real in an ignored member", Manifest("{" + a + ", \"x\": 1.5}"), false},
      {"an exponent", Manifest("{" + a + ", \"x\": 1e5}"), false},
      {"minus zero", Manifest("{" + a + ", \"x\": -0}"), false},
      {"ten digits", Manifest("{" + a + ", \"x\": 1234567890}"), false},
      {"text after the root", Manifest("{" + a + "}") + " {}", false},
      {"a trailing comma", Manifest("{" + a + ",}"), false},
      // The document reader lets this one pass: after an empty key, "}"
      // counts as the end of an empty object.
      {"a trailing comma after an empty key", Manifest("{" + a + ", \"\": 1,}"), false},
      {"a duplicate key", Manifest("{" + a + ", " + a + "}"), false},
      {"a duplicate key in an ignored object", Manifest("{" + a + ", \"x\": {\"k\": 1, \"k\": 1}}"),
       false},
      // Keys of its length before it, and of lengths 64 apart.
      {"a duplicate key among keys of many lengths",
       Manifest("{" + a + ", \"x\": {\"k\": 1, \"xy\": 2, \"j\": 3, \"" + std::string(65, 'k') +
                "\": 4, \"k\": 5}}"),
       false},
      {"distinct keys of lengths 64 apart",
       Manifest("{" + a + ", \"x\": {\"k\": 1, \"" + std::string(65, 'k') + "\": 2}}"), true},
      {"a hundred levels deep",
       Manifest("{" + a + ", \"x\": " + std::string(100, '[') + std::string(100, ']') + "}"),
       false},
      {"a non-object component", Manifest("[" + a + "]"), false},
      {"a null component", Manifest("null"), false},
      {"no components", Manifest(""), false},
      {"an empty name", Manifest("{\"implementation-class\": \"\"}"), false},
      {"a choice not on the list",
       Manifest("{" + a +
                ", \"service\": {\"scope\": \"global\", "
                "\"interfaces\": [\"I\"]}}"),
       false},
      // A word that begins as a choice does, or ends as one does.
      {"a scope with a letter more",
       Manifest("{" + a + ", \"service\": {\"scope\": \"bundlex\", \"interfaces\": [\"I\"]}}"),
       false},
      {"a policy with a letter more",
       Manifest("{" + a + ", \"references\": [{\"name\": \"r\", \"interface\": \"J\", " +
                "\"policy\": \"staticx\"}]}"),
       false},
      {"a policy option with a digit more",
       Manifest("{" + a + ", \"references\": [{\"name\": \"r\", \"interface\": \"J\", " +
                "\"policy-option\": \"greedy1\"}]}"),
       false},
      {"a cardinality with a letter more, in capitals",
       Manifest("{" + a + ", \"references\": [{\"name\": \"r\", \"interface\": \"J\", " +
                "\"cardinality\": \"0..NX\"}]}"),
       false},
      {"a policy cut short",
       Manifest("{" + a + ", \"references\": [{\"name\": \"r\", \"interface\": \"J\", " +
                "\"policy\": \"stati\"}]}"),
       false},
      {"a policy with a letter before",
       Manifest("{" + a + ", \"references\": [{\"name\": \"r\", \"interface\": \"J\", " +
                "\"policy\": \"xstatic\"}]}"),
       false},
      // Each mandatory member left out.
      {"a component without its class", Manifest("{\"inject-references\": true}"), false},
      {"a service without interfaces",
       Manifest("{" + a + ", \"service\": {\"scope\": \"bundle\"}}"), false},
      {"a reference without a name",
       Manifest("{" + a + ", \"references\": [{\"interface\": \"J\"}]}"), false},
      {"a reference without an interface",
       Manifest("{" + a + ", \"references\": [{\"name\": \"r\"}]}"), false},
      {"scr without a version", "{\"scr\": {\"components\": [{" + a + "}]}}", false},
      {"scr without components", "{\"scr\": {\"version\": 1}}", false},
      {"no scr", "{\"src\": {\"version\": 1, \"components\": [{" + a + "}]}}", false},
      {"null for a flag", Manifest("{" + a + ", \"inject-references\": null}"), false},
      {"null for a service", Manifest("{" + a + ", \"service\": null}"), false},
      {"an empty target",
       Manifest("{" + a +
                ", \"references\": [{\"name\": \"r\", \"interface\": "
                "\"J\", \"target\": \"\"}]}"),
       false},
      {"a non-object root", "[" + Manifest("{" + a + "}") + "]", false},
      {"truncated", Manifest("{" + a + "}").substr(0, 40), false},
      {"no colon after a key", "{\"scr\" {\"version\": 1, \"components\": [{" + a + "}]}}", false},
      {"no colon in a component", Manifest("{\"implementation-class\" \"A\"}"), false},
      {"no comma between members", Manifest("{" + a + " \"inject-references\": true}"), false},
      {"no comma between elements",
       Manifest("{" + a + ", \"service\": {\"interfaces\": [\"I\" \"J\"]}}"), false},
      {"no comma between components", Manifest("{" + a + "} {" + a + "}"), false},
      {"no value", Manifest("{" + a + ", \"x\": }"), false},
      {"a lone minus", Manifest("{" + a + ", \"x\": -}"), false},
      {"a minus before a letter", Manifest("{" + a + ", \"x\": -t}"), false},
      {"ends inside true", cut + ", \"x\": tru", false},
      {"ends inside false", cut + ", \"inject-references\": fals", false},
      {"ends inside null", cut + ", \"x\": nul", false},
      {"a word cut short", Manifest("{" + a + ", \"x\": tru}"), false},
      {"a hundred objects deep", Manifest("{" + a + ", \"x\": " + Nested(100) + "}"), false},
      // Past the document reader's limit too, which rejects it.
      {"a thousand and one objects deep", Manifest("{" + a + ", \"x\": " + Nested(1001) + "}"),
       false},
      // Deep enough to overflow the stack of a reader without a limit.
      {"a million objects deep", Manifest("{" + a + ", \"x\": " + Nested(1000000) + "}"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.quick, QuickReadExactBuffer(c.text)) << c.title;
    // For a declined text the helper returns before the document path is tried, so the million
    // nested objects go to the document reader only if the quick reader wrongly takes them.
    ExpectSameAsDocument(c.text, c.title);
  }
}

// A byte below 0x20 stands in a JSON string only escaped; which raw ones a
// reader lets pass differs between JsonCpp versions (a tab, from 1.9.7 on),
// so the quick reader leaves every one to the document path, in a value,
// a key, or a member it passes over.
TEST(QuickReaderTest, EveryKeyTwiceIsLeftToTheDocument) {
  const std::string a = "\"implementation-class\": \"A\"";
  const std::string service = "\"service\": {\"interfaces\": [\"I\"]}";
  const std::string reference = "\"name\": \"r\", \"interface\": \"J\"";
  const std::string root = "\"scr\": {\"version\": 1, \"components\": [{" + a + "}]}";
  const std::vector<std::string> texts = {
      "{" + root + ", " + root + "}",
      "{\"scr\": {\"version\": 1, \"version\": 1, \"components\": [{" + a + "}]}}",
      "{\"scr\": {\"version\": 1, \"components\": [{" + a + "}], \"components\": [{" + a + "}]}}",
      "{\"scr\": {\"version\": 1, \"x\": 0, \"components\": [{" + a + "}], \"x\": 0}}",
      Manifest("{" + a + ", \"inject-references\": true, \"inject-references\": true}"),
      Manifest("{" + a + ", " + service + ", " + service + "}"),
      Manifest("{" + a + ", \"references\": [{" + reference + "}], \"references\": [{" + reference +
               "}]}"),
      Manifest("{" + a + ", \"x\": 0, \"y\": 0, \"x\": 0}"),
      Manifest("{" + a +
               ", \"service\": {\"scope\": null, \"interfaces\": [\"I\"], \"scope\": "
               "null}}"),
      Manifest("{" + a + ", \"service\": {\"interfaces\": [\"I\"], \"interfaces\": [\"I\"]}}"),
      Manifest("{" + a + ", \"service\": {\"interfaces\": [\"I\"], \"x\": 0, \"x\": 0}}"),
      Manifest("{" + a + ", \"references\": [{" + reference + ", \"name\": \"s\"}]}"),
      Manifest("{" + a + ", \"references\": [{" + reference + ", \"interface\": \"K\"}]}"),
      Manifest("{" + a + ", \"references\": [{" + reference +
               ", \"cardinality\": \"1..1\", \"cardinality\": \"1..1\"}]}"),
      Manifest("{" + a + ", \"references\": [{" + reference +
               ", \"policy\": \"static\", \"policy\": \"static\"}]}"),
      Manifest("{" + a + ", \"references\": [{" + reference +
               ", \"policy-option\": null, \"policy-option\": null}]}"),
      Manifest("{" + a + ", \"references\": [{" + reference +
               ", \"target\": \"(a=1)\", \"target\": \"(a=1)\"}]}"),
      Manifest("{" + a + ", \"references\": [{" + reference + ", \"x\": 0, \"x\": 0}]}"),
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(ReadByDocument(text).accepted) << text;
    EXPECT_FALSE(QuickRecords(text).has_value()) << text;
  }
}

TEST(QuickReaderTest, EveryRawControlByteInAStringIsLeftToTheDocument) {
  // Covers 0x00 to 0x1F. The space, 0x20, is the first byte that may stand raw in a string, so the
  // loop stops before it.
  for (int byte = 0; byte < 0x20; ++byte) {
    // Built by count and value, so that byte zero becomes a string of length one. Taken from a C
    // string, it would end the text and the case would test nothing.
    const std::string c(1, static_cast<char>(byte));
    // The byte is placed in a component's class, in the key of an ignored member, in a string
    // inside an ignored array and in a reference's interface, since a string may be read as a
    // value or merely passed over.
    const std::string texts[] = {
        Manifest("{\"implementation-class\": \"A" + c + "B\"}"),
        Manifest("{\"implementation-class\": \"A\", \"x" + c + "\": 1}"),
        Manifest("{\"implementation-class\": \"A\", \"x\": [\"" + c + "\"]}"),
        Manifest("{\"implementation-class\": \"A\", \"references\": [{\"name\": \"r\", "
                 "\"interface\": \"J" +
                 c + "\"}]}"),
    };
    for (const std::string& text : texts) {
      EXPECT_FALSE(QuickReadExactBuffer(text)) << "byte " << byte << " in " << text;
    }
  }
}

// Components of every shape a split must cut around: guesses land on
// references, on objects in ignored members that look like components, on
// braces in strings; a component and a run of spaces longer than a window.
std::vector<std::string> ComponentShapes() {
  const std::string a = "\"implementation-class\": \"A\"";
  const std::string reference = "{\"name\": \"r\", \"interface\": \"J\"}";
  // `ManyComponents` cycles through these by index, and the split test picks the 700-letter one as
  // `ComponentShapes()[4]`. A new shape therefore belongs at the end, or that index must change
  // with it.
  return {
      "{" + a + "}",
      "{" + a + ", \"references\": [" + reference + ", " + reference + ",\n " + reference + "]}",
      "{" + a + ", \"x\": [1, {\"implementation-class\": \"Fake\"}, {}]}",
      "{" + a + ", \"y\": \"x, {\", \"z\": \"}, {\"}",
      "{" + a + ", \"service\": {\"interfaces\": [\"" + std::string(700, 'I') + "\"]}}",
      "{" + a + "}" + std::string(300, ' '),
      // Every member, the choices written, left at null or left out.
      "{" + a + ", \"inject-references\": false, \"service\": {\"scope\": \"Bundle\", " +
          "\"interfaces\": [\"I\", \"K\"]}, \"references\": [{\"name\": \"r\", \"interface\": " +
          "\"J\", \"cardinality\": \"0..n\", \"policy\": \"Dynamic\", \"policy-option\": " +
          "null, \"target\": \"(x=1)\"}, {\"name\": \"s\", \"interface\": \"J\", " +
          "\"cardinality\": null, \"policy-option\": \"greedy\"}]}",
  };
}

// Joins `count` components, taking shape `i % shapes.size()` for each, except that a non-empty
// `odd` replaces the one at index `at`. With the default empty `odd`, `at` has no effect.
std::string ManyComponents(std::size_t count, const std::string& odd = "", std::size_t at = 0) {
  const std::vector<std::string> shapes = ComponentShapes();
  std::string components;
  for (std::size_t i = 0; i < count; ++i) {
    // Components 3, 6, 9 and so on start on a new line and the others follow a comma and one
    // space, so a search for the next component cannot count on a single separator.
    if (i > 0) components += i % 3 == 0 ? ",\n      " : ", ";
    components += i == at && !odd.empty() ? odd : shapes[i % shapes.size()];
  }
  // The "after" member holds an object that looks just like a component but lies outside the list.
  // A split that runs past the closing bracket would add a record "B".
  return Manifest(components, ", \"after\": [{\"implementation-class\": \"B\"}]");
}

// However the text comes (a window smaller than a component, reads of a
// byte), the walk reads it as it reads the text held at once.
TEST(QuickReaderTest, EveryWindowReadsAsOneWalk) {
  std::vector<std::pair<std::string, std::string>> texts = {
      {"many components", ManyComponents(90)},
      {"one component", ManyComponents(1)},
      {"a long component first", ManyComponents(40, ComponentShapes()[4], 0)},
      // Longer than the window the walk starts with.
      {"a component of over 128 KiB",
       ManyComponents(90,
                      "{\"implementation-class\": \"A\", \"service\": {\"interfaces\": [\"" +
                          std::string(140000, 'I') + "\"]}}",
                      45)},
      // Numbers a window's end may cut short.
      {"long numbers", Manifest("{\"implementation-class\": \"A\", \"x\": 123456789}",
                                ", \"n\": 123456789, \"m\": [987654321]")},
  };
  // Each fault at the start, in the middle and at the end of the list.
  const std::string faults[] = {
      "{\"implementation-class\": \"A\", \"service\": {\"scope\": \"no\", \"interfaces\": "
      "[\"I\"]}}",
      "{\"implementation-class\": \"A\"} /* c */",
      "{\"implementation-class\": \"A\",}",
      "{\"name\": \"r\", \"interface\": \"J\"}",
      "{\"implementation-class\": \"A\", \"implementation-class\": \"B\"}",
      "{\"implementation-class\": \"A\", \"references\": [{\"name\": \"r\", \"interface\": "
      "\"J\", \"name\": \"s\"}]}",
      "{\"implementation-class\": \"A\", \"references\": [{\"name\": \"r\", \"interface\": "
      "\"J\", \"policy\": \"staticx\"}]}"};
  for (const std::string& fault : faults) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{45}, std::size_t{89}}) {
      texts.emplace_back(fault + " at " + std::to_string(at), ManyComponents(90, fault, at));
    }
  }
  const struct {
    std::size_t room, chunk;
  } ways[] = {{16, std::string::npos}, {16, 1}, {100, 7}, {1000, 3}, {65536, 1}, {65536, 4096}};
  for (const auto& [title, text] : texts) {
    const auto whole = QuickRecords(text);
    EXPECT_EQ(title.find(" at ") == std::string::npos, whole.has_value()) << title;
    for (const auto& way : ways) {
      const auto read = QuickRecords(text, way.room, way.chunk);
      ASSERT_EQ(whole.has_value(), read.has_value())
          << title << " through a window of " << way.room << ", " << way.chunk << " bytes a read";
      if (whole) {
        EXPECT_TRUE(SameRecords(*whole, *read)) << title;
      }
    }
  }
}

std::string Members(std::size_t count, const std::string& last = "") {
  std::string members;
  for (std::size_t i = 0; i < count; ++i) members += ", \"k" + std::to_string(i) + "\": 0";
  return members + last;
}

// Each object keeps the keys it has read to refuse a second one: with as
// many other keys as it keeps, one fewer, one and two more, and a
// duplicate as the last, in the root, "scr", a component, a service and a
// reference, the quick reader agrees with the document path.
TEST(QuickReaderTest, ObjectsWithAsManyKeysAsAreKeptAndMore) {
  const std::size_t kept = quick_read::KeySet::kMaxOtherKeys;
  const std::string a = "\"implementation-class\": \"A\"";
  for (const std::size_t count : {kept - 1, kept, kept + 1, kept + 2}) {
    for (const std::string& last : {std::string(), std::string(", \"k0\": 1")}) {
      const std::string more = Members(count, last);
      const std::string texts[] = {
          "{\"scr\": {\"version\": 1, \"components\": [{" + a + "}]}" + more + "}",
          "{\"scr\": {\"version\": 1, \"components\": [{" + a + "}]" + more + "}}",
          Manifest("{" + a + more + "}"),
          Manifest("{" + a + ", \"service\": {\"interfaces\": [\"I\"]" + more + "}}"),
          Manifest("{" + a + ", \"references\": [{\"name\": \"r\", \"interface\": \"J\"" + more +
                   "}]}"),
          // The "x" this object holds as the others' first.
          Manifest("{" + a + ", \"x\": {\"y\": 0" + Members(count - 1, last) + "}}"),
      };
      for (const std::string& text : texts) {
        const DocumentOutcome document = ReadByDocument(text);
        const auto quick = QuickRecords(text);
        EXPECT_EQ(last.empty(), document.accepted) << text;
        if (quick) {
          ASSERT_TRUE(document.accepted) << text;
          EXPECT_TRUE(SameRecords(document.components, *quick)) << text;
        }
        // Up to as many keys as are kept, the quick reader is sure; past
        // them it leaves the object to the document path.
        if (last.empty()) {
          EXPECT_EQ(count <= kept, quick.has_value()) << text;
        }
      }
    }
  }
}

}  // namespace
