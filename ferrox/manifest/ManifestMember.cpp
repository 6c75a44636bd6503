/*
 * Fetches members of a JSON object by name and checks them, throwing std::runtime_error when one
 * is missing or wrong. Members indexes a small object once, and each ManifestMember looks up one
 * value through it and checks it against a type or a list of choices. Both keep pointers into the
 * JSON document, so it must outlive them unchanged.
 */
#include "ferrox/manifest/ManifestMember.hpp"

#include <cstring>
#include <stdexcept>

#include "ferrox/records/ManifestVocabulary.hpp"

Members::Members(const Json::Value& object) : value(object) {
  // An object of 16 members is indexed, one of 17 is not. An empty object is indexed with no
  // entries, so lookups in it give nullptr.
  if (!value.isObject() || value.size() > kMaxIndexed) return;
  for (auto member = value.begin(); member != value.end(); ++member) {
    const char* end = nullptr;
    const char* name = member.memberName(&end);
    // The length comes from the end pointer, so a key with a zero byte inside keeps its full
    // length.
    entries[count++] = {name, static_cast<std::size_t>(end - name), &*member};
  }
  indexed = true;
}

const Json::Value* Members::Find(const char* name) const {
  const std::size_t length = std::strlen(name);
  // As the const subscript finds it: null for a null value, JsonCpp's error
  // for any other that is not an object.
  if (!indexed) return value.find(name, name + length);
  for (std::size_t i = 0; i < count; ++i) {
    if (entries[i].length == length && std::memcmp(entries[i].name, name, length) == 0) {
      return entries[i].value;
    }
  }
  return nullptr;
}

namespace {

const Json::Value& LookUp(const Members& parent, const char* name) {
  const Json::Value* found = parent.Find(name);
  return found != nullptr ? *found : Json::Value::nullSingleton();
}

bool IsNonEmptyString(const Json::Value& text) {
  const char* begin = nullptr;
  const char* end = nullptr;
  return text.getString(&begin, &end) && begin != end;
}

}  // namespace

ManifestMember::ManifestMember(const Members& parent, const char* memberName,
                               Json::ValueType expected)
    : name(memberName), value(&LookUp(parent, memberName)) {
  if (value->isNull()) {
    throw std::runtime_error(manifest::MissingMessage(name));
  }
  CheckType(expected);
}

ManifestMember::ManifestMember(const Members& parent, const char* memberName,
                               const char* const* choices, std::size_t count)
    : name(memberName), value(&LookUp(parent, memberName)) {
  if (value->isNull()) {
    // The value now points into this object, not the document. StaticString copies no text, so the
    // choices must outlive the member, and there must be at least one.
    value = &defaultChoice.emplace(Json::StaticString(choices[0]));
    return;
  }
  // An empty string fails here as a wrong type, before the choices are tried.
  CheckType(Json::stringValue);
  const char* begin = nullptr;
  const char* end = nullptr;
  value->getString(&begin, &end);
  const std::string_view written(begin, static_cast<std::size_t>(end - begin));
  for (std::size_t i = 0; i < count; ++i) {
    // The text stays as written, so AsString may differ from the listed choice in letter case.
    if (manifest::MatchesIgnoringCase(written, choices[i])) return;
  }
  throw std::runtime_error(manifest::ChoiceMessage(written, name, choices, count));
}

void ManifestMember::CheckType(Json::ValueType expected) const {
  bool passes = false;
  const char* words = nullptr;
  switch (expected) {
    case Json::intValue:
      passes = value->isInt();
      words = manifest::kIntWords;
      break;
    case Json::stringValue:
      passes = IsNonEmptyString(*value);
      words = manifest::kStringWords;
      break;
    case Json::booleanValue:
      passes = value->isBool();
      words = manifest::kBooleanWords;
      break;
    case Json::arrayValue:
      // Empty counts as a wrong type, with the same message.
      passes = value->isArray() && !value->empty();
      words = manifest::kArrayWords;
      break;
    case Json::objectValue:
      passes = value->isObject() && !value->empty();
      words = manifest::kObjectWords;
      break;
    default:
      // No caller asks for another type.
      throw std::runtime_error("Unsupported type!");
  }
  if (!passes) throw std::runtime_error(manifest::TypeMessage(name, words));
}

std::string ManifestMember::AsString() const {
  if (!value->isString()) {
    throw std::runtime_error(manifest::NotStringMessage(name));
  }
  const char* begin = nullptr;
  const char* end = nullptr;
  value->getString(&begin, &end);
  return std::string(begin, end);
}
