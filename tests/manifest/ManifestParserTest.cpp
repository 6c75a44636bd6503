/*
 * Checks how the version 1 parser turns the "components" array into ComponentSpec records:
 * defaults, exact copying of text, the message for a fault, and which fault is reported when there
 * are several. The tests pass JSON text to Parse, which wraps it in the object that
 * ParseComponents expects. Component and Reference build that text around one member under test,
 * so the surrounding members are valid and the expected fault is the one met. The fault tables
 * pair such a text with the full message.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ferrox/manifest/ManifestParser.hpp"
#include "support/ExpectThrowMessage.hpp"
#include "support/JsonText.hpp"

namespace {

// Takes the raw JSON of the "components" value, so a caller can pass null or an object to provoke
// a fault. The wrapper is what stands inside "scr", and calling ParseComponents directly leaves
// the checks on the outer level out of these tests.
std::vector<ComponentSpec> Parse(const std::string& components) {
  const Json::Value scr = ParseJson("{\"version\": 1, \"components\": " + components + "}");
  return ManifestParserImplV1().ParseComponents(scr);
}

// A component with the given members besides a valid implementation class.
std::string Component(const std::string& members) {
  // The result is an array with one component. The comma is added only when there are members to
  // follow, because an empty addition would leave a trailing comma, which the reader refuses.
  return "[{\"implementation-class\": \"C\"" + (members.empty() ? "" : ", " + members) + "}]";
}

// Puts one reference with a valid name and interface inside a valid component, with the given
// members after them. Reference("\"policy\": 0") yields [{"implementation-class": "C",
// "references": [{"name": "r", "interface": "I", "policy": 0}]}], so the policy is the first thing
// wrong.
std::string Reference(const std::string& members) {
  return Component("\"references\": [{\"name\": \"r\", \"interface\": \"I\"" +
                   (members.empty() ? "" : ", " + members) + "}]");
}

// Without a "service" member the scope stays empty. The default "singleton" belongs to a service
// that is written without a scope, so an empty scope together with no interfaces marks a component
// that offers no service.
TEST(ManifestParserTest, MinimalComponentTakesTheDefaults) {
  const auto components = Parse("[{\"implementation-class\": \"demo::Greeter\"}]");
  ASSERT_EQ(1u, components.size());
  EXPECT_EQ("demo::Greeter", components[0].implementationClass);
  EXPECT_TRUE(components[0].injectReferences);
  EXPECT_EQ("", components[0].service.scope);
  EXPECT_TRUE(components[0].service.interfaces.empty());
  EXPECT_TRUE(components[0].references.empty());
}

TEST(ManifestParserTest, FullComponentIsCopiedAsWritten) {
  const auto components = Parse(R"json([{
      "implementation-class": "ns::Box<ns::Item>",
      "inject-references": false,
      "service": {"scope": "PROTOTYPE", "interfaces": ["ns::IA", "ns::IB", "ns::IA"]},
      "references": [
        {"name": "Log", "interface": "ns::ILog", "cardinality": "0..N", "policy": "Dynamic",
         "policy-option": "Greedy", "target": "(name=x)"},
        {"name": "Log", "interface": "ns::ILog"}
      ],
      "unknown-member": {"anything": []},
      "inject-reference": true
    }, {"implementation-class": "ns::Box<ns::Item>", "service": {"interfaces": ["I"]}}])json");
  // The checks below index both components, so a wrong count has to end the test here.
  ASSERT_EQ(2u, components.size());
  const ComponentSpec& first = components[0];
  EXPECT_EQ("ns::Box<ns::Item>", first.implementationClass);
  // The misspelled "inject-reference": true is ignored like the other unknown member and does not
  // override the false given under the right name.
  EXPECT_FALSE(first.injectReferences);
  // Choices keep the letter case of the manifest, here and in the reference below, so code that
  // uses the records has to compare them without regard to case.
  EXPECT_EQ("PROTOTYPE", first.service.scope);
  // Interfaces keep their order and their duplicates: "ns::IA" is listed twice and arrives twice.
  EXPECT_EQ((std::vector<std::string>{"ns::IA", "ns::IB", "ns::IA"}), first.service.interfaces);
  // Two references may share a name and an interface; the parser neither merges nor refuses them.
  ASSERT_EQ(2u, first.references.size());
  const ReferenceSpec& written = first.references[0];
  EXPECT_EQ("Log", written.name);
  EXPECT_EQ("ns::ILog", written.interfaceName);
  EXPECT_EQ("0..N", written.cardinality);
  EXPECT_EQ("Dynamic", written.policy);
  EXPECT_EQ("Greedy", written.policyOption);
  EXPECT_EQ("(name=x)", written.target);
  // This reference gives only its name and interface, so the remaining fields show the defaults.
  const ReferenceSpec& defaulted = first.references[1];
  EXPECT_EQ("Log", defaulted.name);
  EXPECT_EQ("1..1", defaulted.cardinality);
  EXPECT_EQ("static", defaulted.policy);
  EXPECT_EQ("reluctant", defaulted.policyOption);
  // An empty target means that none was written. It cannot be confused with a written one, since
  // the parser refuses an empty string there.
  EXPECT_EQ("", defaulted.target);

  // The same implementation class as in the first component is accepted, so class names are not
  // unique within the result.
  EXPECT_EQ("ns::Box<ns::Item>", components[1].implementationClass);
  EXPECT_TRUE(components[1].injectReferences);
  // A service without "scope" gets the default word, unlike a component without any service, whose
  // scope is empty.
  EXPECT_EQ("singleton", components[1].service.scope);
  EXPECT_EQ(std::vector<std::string>{"I"}, components[1].service.interfaces);
}

// For members with a list of choices, null means the same as leaving them out. Other optional
// members, such as "target" or "inject-references", are refused when null, so the two kinds must
// not be treated alike.
TEST(ManifestParserTest, ChoiceMembersWrittenAsNullTakeTheirDefaults) {
  const auto components = Parse(Component(
      R"json("service": {"scope": null, "interfaces": ["I"]},
         "references": [{"name": "r", "interface": "I", "cardinality": null, "policy": null,
                         "policy-option": null}])json"));
  EXPECT_EQ("singleton", components[0].service.scope);
  EXPECT_EQ("1..1", components[0].references[0].cardinality);
  EXPECT_EQ("static", components[0].references[0].policy);
  EXPECT_EQ("reluctant", components[0].references[0].policyOption);
}

TEST(ManifestParserTest, TextIsCopiedByteForByte) {
  // The raw literal leaves the backslashes alone, so it is the JSON reader that resolves the
  // escapes.
  const auto components = Parse(R"json([{"implementation-class": "a\u0000b\"c\\d\ne\u00e9"}])json");
  // The length is given because the text holds a NUL, at which a plain C string would end. The 11
  // bytes are nine single ones from "a" to "e" and the two UTF-8 bytes of the accented letter.
  EXPECT_EQ(std::string("a\0b\"c\\d\ne\xC3\xA9", 11), components[0].implementationClass);
}

// A "components" value and the message it must produce. Both are std::string because many rows are
// put together by helpers whose temporaries would not outlive the table.
struct FaultCase {
  std::string components;
  std::string message;
};

// Builds the message for a word outside the choices. The value has to be passed in lower case, as
// the parser reports it: "STATIC " in the manifest is expected as "static ", blank included. The
// list is the choices in the parser's order, joined by a comma and a blank.
std::string Choices(const char* value, const char* name, const char* list) {
  return std::string("Invalid value '") + value + "' for the name '" + name +
         "'. The valid choices are : [" + list + "]";
}

// Optional members are optional only by absence: "service", "references", "inject-references" or
// "target" written as null is reported as a missing mandatory name. A null component or reference
// acts like an empty object, so its first required name is the one reported. Elements of
// "interfaces" have a wording of their own, "Invalid array value", and one bad element fails the
// list even after a good one.
TEST(ManifestParserTest, EachFaultHasItsMessage) {
  const std::string kObject = "non-empty JSON object i.e. collection of name/value pairs";
  const FaultCase cases[] = {
      {"null", "Mandatory name 'components' missing from the manifest"},
      {"[]", "Invalid value for the name 'components'. Expected non-empty array"},
      {"{\"a\": 1}", "Invalid value for the name 'components'. Expected non-empty array"},
      {"[null]", "Mandatory name 'implementation-class' missing from the manifest"},
      {"[{}]", "Mandatory name 'implementation-class' missing from the manifest"},
      {"[{\"implementation-class\": \"\"}]",
       "Invalid value for the name 'implementation-class'. Expected non-empty string"},
      {"[{\"implementation-class\": 7}]",
       "Invalid value for the name 'implementation-class'. Expected non-empty string"},
      {Component("\"inject-references\": null"),
       "Mandatory name 'inject-references' missing from the manifest"},
      {Component("\"inject-references\": \"false\""),
       "Invalid value for the name 'inject-references'. Expected boolean"},
      {Component("\"inject-references\": 0"),
       "Invalid value for the name 'inject-references'. Expected boolean"},
      {Component("\"service\": null"), "Mandatory name 'service' missing from the manifest"},
      {Component("\"service\": {}"), "Invalid value for the name 'service'. Expected " + kObject},
      {Component("\"service\": []"), "Invalid value for the name 'service'. Expected " + kObject},
      {Component("\"service\": {\"scope\": 1, \"interfaces\": [\"I\"]}"),
       "Invalid value for the name 'scope'. Expected non-empty string"},
      {Component("\"service\": {\"scope\": \"Global\"}"),
       "Invalid value 'global' for the name 'scope'. The valid choices are : [singleton, bundle, "
       "prototype]"},
      {Component("\"service\": {\"scope\": \"bundle\"}"),
       "Mandatory name 'interfaces' missing from the manifest"},
      {Component("\"service\": {\"interfaces\": null}"),
       "Mandatory name 'interfaces' missing from the manifest"},
      {Component("\"service\": {\"interfaces\": []}"),
       "Invalid value for the name 'interfaces'. Expected non-empty array"},
      {Component("\"service\": {\"interfaces\": \"I\"}"),
       "Invalid value for the name 'interfaces'. Expected non-empty array"},
      {Component("\"service\": {\"interfaces\": [\"I\", \"\"]}"),
       "Invalid array value for the name 'interfaces'. Expected non-empty string"},
      {Component("\"service\": {\"interfaces\": [\"I\", 5]}"),
       "Invalid array value for the name 'interfaces'. Expected non-empty string"},
      {Component("\"service\": {\"interfaces\": [null]}"),
       "Invalid array value for the name 'interfaces'. Expected non-empty string"},
      {Component("\"references\": null"), "Mandatory name 'references' missing from the manifest"},
      {Component("\"references\": []"),
       "Invalid value for the name 'references'. Expected non-empty array"},
      {Component("\"references\": [null]"), "Mandatory name 'name' missing from the manifest"},
      {Component("\"references\": [{\"name\": \"\", \"interface\": \"I\"}]"),
       "Invalid value for the name 'name'. Expected non-empty string"},
      {Component("\"references\": [{\"name\": \"r\"}]"),
       "Mandatory name 'interface' missing from the manifest"},
      // A member name is matched whole, bytes after a NUL included.
      {Component("\"references\": [{\"name\\u0000\": \"r\", \"interface\": \"I\"}]"),
       "Mandatory name 'name' missing from the manifest"},
      {Component("\"references\": [{\"Name\": \"r\", \"interface\": \"I\"}]"),
       "Mandatory name 'name' missing from the manifest"},
      {Component("\"references\": [{\"name\": \"r\", \"interface\": false}]"),
       "Invalid value for the name 'interface'. Expected non-empty string"},
      {Reference("\"cardinality\": 1"),
       "Invalid value for the name 'cardinality'. Expected non-empty string"},
      {Reference("\"cardinality\": \"1..*\""),
       Choices("1..*", "cardinality", "1..1, 0..1, 1..n, 0..n")},
      {Reference("\"policy\": 0"),
       "Invalid value for the name 'policy'. Expected non-empty string"},
      {Reference("\"policy\": \"stat\""), Choices("stat", "policy", "static, dynamic")},
      {Reference("\"policy\": \"STATIC \""), Choices("static ", "policy", "static, dynamic")},
      {Reference("\"policy-option\": \"\""),
       "Invalid value for the name 'policy-option'. Expected non-empty string"},
      {Reference("\"policy-option\": \"Eager\""),
       Choices("eager", "policy-option", "reluctant, greedy")},
      {Reference("\"target\": null"), "Mandatory name 'target' missing from the manifest"},
      {Reference("\"target\": \"\""),
       "Invalid value for the name 'target'. Expected non-empty string"},
  };
  // No row names its position in the table, so the message text is what identifies a failing case.
  for (const FaultCase& c : cases) {
    EXPECT_THROW_MSG(Parse(c.components), std::runtime_error, c.message);
  }
}

// The order is the parser's, not that of the text: several rows write the later-checked member
// first. Within a component, the class comes before "inject-references", that before "service",
// and "service" before "references". Within a reference, "name" precedes "interface" and "policy",
// and the last four are checked as cardinality, policy, policy-option, target. Reordering the
// checks changes which message a user sees for a manifest with several faults.
TEST(ManifestParserTest, TheFirstFaultInCheckingOrderWins) {
  const FaultCase cases[] = {
      // A bad scope is met before the missing interfaces.
      {Component("\"service\": {\"scope\": \"x\"}"),
       "Invalid value 'x' for the name 'scope'. The valid choices are : [singleton, bundle, "
       "prototype]"},
      {"[{\"implementation-class\": 1, \"inject-references\": 1}]",
       "Invalid value for the name 'implementation-class'. Expected non-empty string"},
      {Component("\"inject-references\": 1, \"service\": {}"),
       "Invalid value for the name 'inject-references'. Expected boolean"},
      {Component("\"references\": [], \"service\": {}"),
       "Invalid value for the name 'service'. Expected non-empty JSON object i.e. collection of "
       "name/value pairs"},
      {Component("\"references\": [{\"interface\": 1, \"policy\": 2}]"),
       "Mandatory name 'name' missing from the manifest"},
      {Reference("\"target\": \"\", \"policy-option\": 1, \"policy\": 1, \"cardinality\": 1"),
       "Invalid value for the name 'cardinality'. Expected non-empty string"},
      {Reference("\"target\": \"\", \"policy-option\": 1, \"policy\": 1"),
       "Invalid value for the name 'policy'. Expected non-empty string"},
      {Reference("\"target\": \"\", \"policy-option\": 1"),
       "Invalid value for the name 'policy-option'. Expected non-empty string"},
      // A valid first component does not save the manifest from a faulty second one.
      {"[{\"implementation-class\": \"A\"}, {\"service\": {}}]",
       "Mandatory name 'implementation-class' missing from the manifest"},
  };
  for (const FaultCase& c : cases) {
    EXPECT_THROW_MSG(Parse(c.components), std::runtime_error, c.message);
  }
}

// A number or string where an object belongs makes JsonCpp's lookup by name throw its LogicError,
// which the parser lets through. A null element does not get here, because looking up a name in
// null simply finds nothing.
TEST(ManifestParserTest, NonObjectElementsRaiseTheLibraryError) {
  for (const std::string& components : {std::string("[3]"), Component("\"references\": [\"r\"]")}) {
    EXPECT_THROW(Parse(components), Json::LogicError) << components;
  }
}

}  // namespace
