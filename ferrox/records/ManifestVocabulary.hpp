#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The words of a manifest, shared by both readers (the document path and the
// quick reader) and by the generator: member names, the choices a member may
// take, and the forms of the messages about them.
namespace manifest {

// Member names, from the root down.
constexpr char kScr[] = "scr";
constexpr char kVersion[] = "version";
constexpr char kComponents[] = "components";
constexpr char kImplementationClass[] = "implementation-class";
constexpr char kInjectReferences[] = "inject-references";
constexpr char kService[] = "service";
constexpr char kScope[] = "scope";
constexpr char kInterfaces[] = "interfaces";
constexpr char kReferences[] = "references";
constexpr char kName[] = "name";
constexpr char kInterface[] = "interface";
constexpr char kCardinality[] = "cardinality";
constexpr char kPolicy[] = "policy";
constexpr char kPolicyOption[] = "policy-option";
constexpr char kTarget[] = "target";

// The values of a choice member, its default first.
constexpr std::array<const char*, 3> kScopes = {"singleton", "bundle", "prototype"};
constexpr std::array<const char*, 4> kCardinalities = {"1..1", "0..1", "1..n", "0..n"};
constexpr std::array<const char*, 2> kPolicies = {"static", "dynamic"};
constexpr std::array<const char*, 2> kPolicyOptions = {"reluctant", "greedy"};
constexpr const char* kStaticPolicy = kPolicies[0];

// What tolower does in the C locale: ASCII letters to lower case, every
// other byte as it is.
constexpr char FoldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

// Equal but for the letter case of ASCII letters.
inline bool MatchesIgnoringCase(std::string_view value, std::string_view choice) {
  if (value.size() != choice.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (FoldCase(value[i]) != FoldCase(choice[i])) return false;
  }
  return true;
}

// The messages about members, whole.
inline std::string MissingMessage(std::string_view name) {
  return "Mandatory name '" + std::string(name) + "' missing from the manifest";
}
// words: what was expected, such as "int" or "non-empty string".
inline std::string TypeMessage(std::string_view name, std::string_view words) {
  return "Invalid value for the name '" + std::string(name) + "'. Expected " + std::string(words);
}
// choices: the count values of the member, its default first.
inline std::string ChoiceMessage(std::string_view written, std::string_view name,
                                 const char* const* choices, std::size_t count) {
  std::string message =
      "Invalid value '" + FoldCase(written) + "' for the name '" + std::string(name) + "'. ";
  message += "The valid choices are : [";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) message += ", ";
    message += choices[i];
  }
  return message + "]";
}
inline std::string NotStringMessage(std::string_view name) {
  return "The JSON value for the name '" + std::string(name) + "' must be of type string";
}
inline std::string ArrayElementMessage(std::string_view name, std::string_view words) {
  return "Invalid array value for the name '" + std::string(name) + "'. Expected " +
         std::string(words);
}

// The words of a type message.
constexpr char kIntWords[] = "int";
constexpr char kStringWords[] = "non-empty string";
constexpr char kBooleanWords[] = "boolean";
constexpr char kArrayWords[] = "non-empty array";
constexpr char kObjectWords[] = "non-empty JSON object i.e. collection of name/value pairs";

}  // namespace manifest
