#include "ferrox/manifest/ManifestMember.hpp"

#include <cctype>
#include <stdexcept>

namespace {

const Json::Value& LookUp(const Json::Value& parent, const std::string& name) {
  // The const subscript yields the shared null value for an absent member and
  // raises the library's own error when the parent is neither object nor null.
  return parent[name];
}

std::string FoldCase(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

bool EqualIgnoringCase(const std::string& folded, const char* choice) {
  const std::string foldedChoice = FoldCase(choice);
  return foldedChoice == folded;
}

bool IsEmptyString(const Json::Value& text) {
  const char* begin = nullptr;
  const char* end = nullptr;
  return !text.getString(&begin, &end) || begin == end;
}

}  // namespace

ManifestMember::ManifestMember(const Json::Value& parent, std::string memberName,
                               Json::ValueType expected)
    : name(std::move(memberName)),
      errorPrefix("Invalid value for the name '" + name + "'. Expected "),
      value(&LookUp(parent, name)) {
  if (value->isNull()) {
    throw std::runtime_error("Mandatory name '" + name + "' missing from the manifest");
  }
  CheckType(expected);
}

ManifestMember::ManifestMember(const Json::Value& parent, std::string memberName,
                               const char* const* choices, std::size_t count)
    : name(std::move(memberName)),
      errorPrefix("Invalid value for the name '" + name + "'. Expected "),
      value(&LookUp(parent, name)) {
  if (value->isNull()) {
    defaultChoice = Json::Value(choices[0]);
    value = &defaultChoice;
    return;
  }
  CheckType(Json::stringValue);
  const std::string folded = FoldCase(value->asString());
  for (std::size_t i = 0; i < count; ++i) {
    if (EqualIgnoringCase(folded, choices[i])) return;
  }
  std::string message = "Invalid value '" + folded + "' for the name '" + name + "'. " +
                        "The valid choices are : [";
  for (std::size_t i = 0; i + 1 < count; ++i) {
    message += choices[i];
    message += ", ";
  }
  message += choices[count - 1];
  message += "]";
  throw std::runtime_error(message);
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
      passes = value->isString() && !IsEmptyString(*value);
      words = "non-empty string";
      break;
    case Json::booleanValue:
      passes = value->isBool();
      words = "boolean";
      break;
    case Json::arrayValue:
      passes = value->isArray() && value->size() > 0;
      words = "non-empty array";
      break;
    case Json::objectValue:
      passes = value->isObject() && value->size() > 0;
      words = "non-empty JSON object i.e. collection of name/value pairs";
      break;
    default:
      throw std::runtime_error("Unsupported type!");
  }
  if (!passes) throw std::runtime_error(errorPrefix + words);
}

std::string ManifestMember::AsString() const {
  if (!value->isString()) {
    throw std::runtime_error("The JSON value for the name '" + name + "' must be of type string");
  }
  return value->asString();
}
