/*
 * Checks the lookup of a single manifest member, both the mandatory form, which demands a JSON
 * type, and the choice form, which takes a list of allowed words and falls back to a default.
 * Constructing a ManifestMember does the checking, so faults are expected from the constructor,
 * while Value and AsString read the result afterwards. Members, the lookup by name, is held
 * against JsonCpp's own const subscript.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "ferrox/manifest/ManifestMember.hpp"
#include "support/ExpectThrowMessage.hpp"
#include "support/JsonText.hpp"

namespace {

// The order matters: the first word is the default, and error messages list the words in this
// order.
constexpr std::array<const char*, 3> kScopes = {"singleton", "bundle", "prototype"};
constexpr std::array<const char*, 2> kPolicies = {"static", "dynamic"};

// One row of the mandatory form's table: a member's JSON text, the type asked for and the outcome.
struct TypeCase {
  const char* member;  // the JSON value of member "m"
  // The type the constructor is asked for, which the failing rows deliberately mismatch or leave
  // empty.
  Json::ValueType expected;
  const char* message;  // empty when the member passes
};

// The int rows probe both ends of the range: -2147483648 still fits, 2147483648 does not. Strings,
// arrays and objects must also be non-empty, while false is a valid boolean. A null member is
// missing whatever type is asked for. Real and unsigned are not types a caller may ask for, even
// though the value 1 would convert.
const TypeCase kTypeCases[] = {
    {"1", Json::intValue, ""},
    {"1.0", Json::intValue, ""},
    {"-2147483648", Json::intValue, ""},
    {"2147483648", Json::intValue, "Invalid value for the name 'm'. Expected int"},
    {"1.5", Json::intValue, "Invalid value for the name 'm'. Expected int"},
    {"true", Json::intValue, "Invalid value for the name 'm'. Expected int"},
    {"\"1\"", Json::intValue, "Invalid value for the name 'm'. Expected int"},
    {"\"x\"", Json::stringValue, ""},
    {"\"\"", Json::stringValue, "Invalid value for the name 'm'. Expected non-empty string"},
    {"5", Json::stringValue, "Invalid value for the name 'm'. Expected non-empty string"},
    {"true", Json::booleanValue, ""},
    {"false", Json::booleanValue, ""},
    {"0", Json::booleanValue, "Invalid value for the name 'm'. Expected boolean"},
    {"\"false\"", Json::booleanValue, "Invalid value for the name 'm'. Expected boolean"},
    {"[1]", Json::arrayValue, ""},
    {"[]", Json::arrayValue, "Invalid value for the name 'm'. Expected non-empty array"},
    {"{\"a\":1}", Json::arrayValue, "Invalid value for the name 'm'. Expected non-empty array"},
    {"{\"a\":1}", Json::objectValue, ""},
    {"{}", Json::objectValue,
     "Invalid value for the name 'm'. Expected non-empty JSON object i.e. collection of "
     "name/value pairs"},
    {"[1]", Json::objectValue,
     "Invalid value for the name 'm'. Expected non-empty JSON object i.e. collection of "
     "name/value pairs"},
    {"null", Json::stringValue, "Mandatory name 'm' missing from the manifest"},
    {"null", Json::objectValue, "Mandatory name 'm' missing from the manifest"},
    {"1", Json::realValue, "Unsupported type!"},
    {"1", Json::uintValue, "Unsupported type!"},
};

TEST(ManifestMemberTest, MandatoryFormChecksTheExpectedType) {
  for (const TypeCase& c : kTypeCases) {
    // The row's text is spliced in as raw JSON, so strings in the table carry their own quotes:
    // "\"x\"" becomes {"m": "x"}.
    const Json::Value parent = ParseJson(std::string("{\"m\": ") + c.member + "}");
    if (*c.message == '\0') {
      const ManifestMember member(parent, "m", c.expected);
      EXPECT_EQ(parent["m"], member.Value()) << c.member;
    } else {
      EXPECT_THROW_MSG(ManifestMember(parent, "m", c.expected), std::runtime_error, c.message);
    }
  }
}

// An absent name and a null parent end the same way, because JsonCpp's const subscript answers
// null for both.
TEST(ManifestMemberTest, AbsentMemberAndNullParentAreMissing) {
  EXPECT_THROW_MSG(ManifestMember(ParseJson("{\"other\": 1}"), "name", Json::stringValue),
                   std::runtime_error, "Mandatory name 'name' missing from the manifest");
  EXPECT_THROW_MSG(ManifestMember(Json::Value(), "scr", Json::objectValue), std::runtime_error,
                   "Mandatory name 'scr' missing from the manifest");
}

TEST(ManifestMemberTest, NonObjectParentRaisesTheLibraryError) {
  for (const char* parent : {"[1]", "\"text\"", "3", "true"}) {
    const Json::Value parentValue = ParseJson(parent);
    // The expected text is taken from JsonCpp itself, so the test does not depend on the wording
    // of the linked version.
    std::string libraryMessage;
    try {
      (void)parentValue["scr"];
    } catch (const Json::LogicError& error) {
      libraryMessage = error.what();
    }
    // An empty message would mean that the subscript did not throw, and the comparison below would
    // then have nothing to prove.
    ASSERT_FALSE(libraryMessage.empty()) << parent;
    EXPECT_THROW_MSG(ManifestMember(parentValue, "scr", Json::objectValue), Json::LogicError,
                     libraryMessage);
  }
}

// Members answers each name as JsonCpp's const subscript does, the same
// value or none, for objects it walks and for those it leaves to JsonCpp.
TEST(ManifestMemberTest, MembersFindWhatTheSubscriptFinds) {
  // Twenty numbered members and "name" make an object of 21. "name" comes last and without a
  // comma, since the reader refuses a trailing one.
  std::string many = "{";
  for (int i = 0; i < 20; ++i) many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  many += "\"name\": \"x\"}";
  // The names include a prefix of "name", an extension of it and the empty string, so a lookup
  // that compares only part of a key is caught. The key with a NUL inside must not answer for
  // "nam" or "name" either.
  const char* names[] = {"name", "nam", "names", "", "k3", "k19", "target"};
  for (const std::string& text :
       {std::string("{\"name\": \"x\", \"target\": null}"), std::string("{}"),
        std::string("{\"na\\u0000me\": 1, \"nam\": 2}"), std::string("null"), many}) {
    const Json::Value value = ParseJson(text);
    const Members members(value);
    for (const char* name : names) {
      const Json::Value* found = members.Find(name);
      const Json::Value& subscript = value[name];
      // A null subscript alone does not show absence, since "target" is present with the value
      // null in the first text. isMember tells the two apart: Find may return no pointer only when
      // the name is not there.
      if (found == nullptr) {
        EXPECT_TRUE(subscript.isNull()) << text << " " << name;
        EXPECT_FALSE(value.isMember(name)) << text << " " << name;
      } else {
        // Addresses are compared, not values, so Find must point at the element stored in the
        // object and not at an equal copy.
        EXPECT_EQ(&subscript, found) << text << " " << name;
      }
    }
  }
}

// The default is the first word of the list, given for an absent member, a null one and a null
// parent alike.
TEST(ManifestMemberTest, ChoiceFormDefaultsWhenAbsentOrNull) {
  EXPECT_EQ("singleton", ManifestMember(ParseJson("{}"), "scope", kScopes).AsString());
  EXPECT_EQ("singleton",
            ManifestMember(ParseJson("{\"scope\": null}"), "scope", kScopes).AsString());
  EXPECT_EQ("static", ManifestMember(Json::Value(), "policy", kPolicies).AsString());
}

// Case is ignored for matching only. "pRoToTyPe" matches "prototype" yet comes back as written, so
// callers must not compare the result with the lower-case words directly.
TEST(ManifestMemberTest, ChoiceFormKeepsTheLetterCaseAsWritten) {
  for (const char* written : {"bundle", "Bundle", "BUNDLE", "pRoToTyPe", "singleton"}) {
    const Json::Value parent = ParseJson(std::string("{\"scope\": \"") + written + "\"}");
    EXPECT_EQ(written, ManifestMember(parent, "scope", kScopes).AsString());
  }
}

// The message shows the value folded to lower case, so "Global" is reported as 'global'. The whole
// word must match: the prefix "BUN" and "bundle " with a trailing blank are refused. A number, an
// empty string or an array fails the type check first and gets the plain message without the
// choices.
TEST(ManifestMemberTest, ChoiceFormRejectsOtherValues) {
  const struct {
    const char* member;
    const char* message;
  } cases[] = {
      {"\"Global\"",
       "Invalid value 'global' for the name 'scope'. The valid choices are : [singleton, bundle, "
       "prototype]"},
      {"\"single ton\"",
       "Invalid value 'single ton' for the name 'scope'. The valid choices are : [singleton, "
       "bundle, prototype]"},
      {"\"bundle \"",
       "Invalid value 'bundle ' for the name 'scope'. The valid choices are : [singleton, bundle, "
       "prototype]"},
      {"\"BUN\"",
       "Invalid value 'bun' for the name 'scope'. The valid choices are : [singleton, bundle, "
       "prototype]"},
      // The ends of the letter range fold; the bytes just outside it do not.
      {"\"@AZ[\"",
       "Invalid value '@az[' for the name 'scope'. The valid choices are : [singleton, bundle, "
       "prototype]"},
      // Only ASCII letters fold; other bytes are shown as they are.
      {"\"\xC3\x89T\xC3\x89\"",
       "Invalid value '\xC3\x89t\xC3\x89' for the name 'scope'. The valid choices are : "
       "[singleton, bundle, prototype]"},
      {"0", "Invalid value for the name 'scope'. Expected non-empty string"},
      {"\"\"", "Invalid value for the name 'scope'. Expected non-empty string"},
      {"[\"bundle\"]", "Invalid value for the name 'scope'. Expected non-empty string"},
  };
  for (const auto& c : cases) {
    const Json::Value parent = ParseJson(std::string("{\"scope\": ") + c.member + "}");
    EXPECT_THROW_MSG(ManifestMember(parent, "scope", kScopes), std::runtime_error, c.message);
  }
}

// The member is an int and asked for as one, so construction succeeds and the mismatch is reported
// by AsString.
TEST(ManifestMemberTest, AsStringRequiresAString) {
  const ManifestMember member(ParseJson("{\"v\": 1}"), "v", Json::intValue);
  EXPECT_THROW_MSG(member.AsString(), std::runtime_error,
                   "The JSON value for the name 'v' must be of type string");
}

}  // namespace
