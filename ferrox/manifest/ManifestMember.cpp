#include "ferrox/manifest/ManifestMember.hpp"

#include <cstring>
#include <stdexcept>

#include "ferrox/manifest/ManifestChoices.hpp"

namespace {

const Json::Value& LookUp(const Json::Value& parent, const char* name) {
  // The const subscript yields the shared null value for an absent member and
  // raises the library's own error when the parent is neither object nor null.
  return parent[name];
}

// What tolower does in the C locale, without a call per byte.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldCase(const char* begin, const char* end) {
  std::string folded(begin, end);
  for (char& c : folded) c = Fold(c);
  return folded;
}

bool IsNonEmptyString(const Json::Value& text) {
  const char* begin = nullptr;
  const char* end = nullptr;
  return text.getString(&begin, &end) && begin != end;
}

}  // namespace

bool MatchesIgnoringCase(std::string_view value, const char* choice) {
  const std::size_t length = value.size();
  if (std::strlen(choice) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Fold(value[i]) != Fold(choice[i])) return false;
  }
  return true;
}

ManifestMember::ManifestMember(const Json::Value& parent, const char* memberName,
                               Json::ValueType expected)
    : name(memberName), value(&LookUp(parent, memberName)) {
  if (value->isNull()) {
    throw std::runtime_error("Mandatory name '" + std::string(name) +
                             "' missing from the manifest");
  }
  CheckType(expected);
}

ManifestMember::ManifestMember(const Json::Value& parent, const char* memberName,
                               const char* const* choices, std::size_t count)
    : name(memberName), value(&LookUp(parent, memberName)) {
  if (value->isNull()) {
    value = &defaultChoice.emplace(Json::StaticString(choices[0]));
    return;
  }
  CheckType(Json::stringValue);
  const char* begin = nullptr;
  const char* end = nullptr;
  value->getString(&begin, &end);
  for (std::size_t i = 0; i < count; ++i) {
    if (MatchesIgnoringCase(std::string_view(begin, static_cast<std::size_t>(end - begin)),
                            choices[i])) {
      return;
    }
  }
  std::string message = "Invalid value '" + FoldCase(begin, end) + "' for the name '" + name +
                        "'. " + "The valid choices are : [";
  for (std::size_t i = 0; i + 1 < count; ++i) {
    message += choices[i];
    message += ", ";
  }
  message += choices[count - 1];
  message += "]";
  throw std::runtime_error(message);
}

std::string ManifestMember::errorPrefix() const {
  return "Invalid value for the name '" + std::string(name) + "'. Expected ";
}

void ManifestMember::CheckType(Json::ValueType expected) const {
  bool passes = false;
  const char* words = nullptr;
  switch (expected) {
    case Json::intValue:
      passes = value->isInt();
      words = "int";
      break;
    case Json::stringValue:
      passes = IsNonEmptyString(*value);
      words = "non-empty string";
      break;
    case Json::booleanValue:
      passes = value->isBool();
      words = "boolean";
      break;
    case Json::arrayValue:
      passes = value->isArray() && !value->empty();
      words = "non-empty array";
      break;
    case Json::objectValue:
      passes = value->isObject() && !value->empty();
      words = "non-empty JSON object i.e. collection of name/value pairs";
      break;
    default:
      throw std::runtime_error("Unsupported type!");
  }
  if (!passes) throw std::runtime_error(errorPrefix() + words);
}

std::string ManifestMember::AsString() const {
  if (!value->isString()) {
    throw std::runtime_error("The JSON value for the name '" + std::string(name) +
                             "' must be of type string");
  }
  const char* begin = nullptr;
  const char* end = nullptr;
  value->getString(&begin, &end);
  return std::string(begin, end);
}
