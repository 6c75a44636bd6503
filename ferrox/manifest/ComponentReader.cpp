#include "ferrox/manifest/ComponentReader.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/records/ManifestVocabulary.hpp"

namespace quick_read {

namespace {

using namespace manifest;

// A choice member: null keeps the default, else one of the choices in any
// letter case, kept as written.
template <std::size_t N>
bool ReadChoice(JsonCursor& cursor, const std::array<const char*, N>& choices, std::string& value) {
  if (cursor.At('n')) return cursor.Null();
  std::string_view written;
  if (!cursor.NonEmptyString(&written)) return false;
  for (const char* const choice : choices) {
    if (MatchesIgnoringCase(written, choice)) {
      value.assign(written.data(), written.size());
      return true;
    }
  }
  return false;
}

bool ReadText(JsonCursor& cursor, std::string& value) {
  std::string_view text;
  if (!cursor.NonEmptyString(&text)) return false;
  value.assign(text.data(), text.size());
  return true;
}

bool ReadService(JsonCursor& cursor, ServiceSpec& service) {
  service.scope = kScopes[0];
  std::size_t interfaces = 0;
  const bool read = cursor.Object(3, [&](std::string_view key, KeySet& keys) {
    if (KeyIs(key, kScope))
      return keys.AddWord(kScopeKey) && ReadChoice(cursor, kScopes, service.scope);
    if (!KeyIs(key, kInterfaces)) return keys.AddOther(key) && cursor.SkipValue(4);
    return keys.AddWord(kInterfacesKey) && cursor.NonEmptyArray([&] {
      if (interfaces == service.interfaces.size()) service.interfaces.emplace_back();
      return ReadText(cursor, service.interfaces[interfaces++]);
    });
  });
  service.interfaces.resize(interfaces);
  return read && interfaces != 0;
}

bool ReadReference(JsonCursor& cursor, ReferenceSpec& reference) {
  reference.cardinality = kCardinalities[0];
  reference.policy = kPolicies[0];
  reference.policyOption = kPolicyOptions[0];
  reference.name.clear();
  reference.interfaceName.clear();
  reference.target.clear();
  const bool read = cursor.Object(4, [&](std::string_view key, KeySet& keys) {
    if (KeyIs(key, kName)) return keys.AddWord(kNameKey) && ReadText(cursor, reference.name);
    if (KeyIs(key, kInterface)) {
      return keys.AddWord(kInterfaceKey) && ReadText(cursor, reference.interfaceName);
    }
    if (KeyIs(key, kCardinality)) {
      return keys.AddWord(kCardinalityKey) &&
             ReadChoice(cursor, kCardinalities, reference.cardinality);
    }
    if (KeyIs(key, kPolicy)) {
      return keys.AddWord(kPolicyKey) && ReadChoice(cursor, kPolicies, reference.policy);
    }
    if (KeyIs(key, kPolicyOption)) {
      return keys.AddWord(kPolicyOptionKey) &&
             ReadChoice(cursor, kPolicyOptions, reference.policyOption);
    }
    if (KeyIs(key, kTarget)) return keys.AddWord(kTargetKey) && ReadText(cursor, reference.target);
    return keys.AddOther(key) && cursor.SkipValue(5);
  });
  return read && !reference.name.empty() && !reference.interfaceName.empty();
}

bool ReadReferences(JsonCursor& cursor, std::vector<ReferenceSpec>& references) {
  std::size_t count = 0;
  const bool read = cursor.NonEmptyArray([&] {
    if (count == references.size()) references.emplace_back();
    return ReadReference(cursor, references[count++]);
  });
  references.resize(count);
  return read;
}

}  // namespace

bool ReadComponent(JsonCursor& cursor, ComponentSpec& record) {
  record.implementationClass.clear();
  record.injectReferences = true;
  bool haveService = false;
  bool haveReferences = false;
  const bool read = cursor.Object(2, [&](std::string_view key, KeySet& keys) {
    if (KeyIs(key, kImplementationClass)) {
      return keys.AddWord(kImplementationClassKey) && ReadText(cursor, record.implementationClass);
    }
    if (KeyIs(key, kInjectReferences)) {
      return keys.AddWord(kInjectReferencesKey) && cursor.Boolean(&record.injectReferences);
    }
    if (KeyIs(key, kService)) {
      haveService = true;
      return keys.AddWord(kServiceKey) && ReadService(cursor, record.service);
    }
    if (KeyIs(key, kReferences)) {
      haveReferences = true;
      return keys.AddWord(kReferencesKey) && ReadReferences(cursor, record.references);
    }
    return keys.AddOther(key) && cursor.SkipValue(3);
  });
  // Lists are cut to what this component holds only now, so that their
  // elements' room serves the next component.
  if (!haveService) {
    record.service.scope.clear();
    record.service.interfaces.clear();
  }
  if (!haveReferences) record.references.clear();
  return read && !record.implementationClass.empty();
}

}  // namespace quick_read
