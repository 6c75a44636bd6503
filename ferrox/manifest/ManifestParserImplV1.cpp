/*
 * Turns the content of "scr" into component records, going down from the components list to each
 * component's service and references. Each level wraps its JSON object in a Members and reads
 * checked values from it, copying the strings into the record. The first failed check throws, so
 * the caller gets all the records or none.
 */
#include <array>
#include <stdexcept>

#include "ferrox/manifest/ManifestMember.hpp"
#include "ferrox/manifest/ManifestParser.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

using namespace manifest;

std::string ReadString(const Members& parent, const char* name) {
  return ManifestMember(parent, name, Json::stringValue).AsString();
}

ServiceSpec ParseService(const Members& component) {
  const ManifestMember service(component, kService, Json::objectValue);
  const Members members(service.Value());
  ServiceSpec record;
  // An absent or null scope becomes the first of kScopes.
  record.scope = ManifestMember(members, kScope, kScopes).AsString();
  const ManifestMember interfaces(members, kInterfaces, Json::arrayValue);
  record.interfaces.reserve(interfaces.Value().size());
  for (const Json::Value& element : interfaces.Value()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    // Elements have no name to fetch a ManifestMember by, so the non-empty string check is made
    // here.
    if (!element.getString(&begin, &end) || begin == end) {
      throw std::runtime_error(ArrayElementMessage(kInterfaces, kStringWords));
    }
    record.interfaces.emplace_back(begin, end);
  }
  return record;
}

ReferenceSpec ParseReference(const Json::Value& reference) {
  // An element that is not an object fails at the first lookup below; a null one fails as a
  // missing name.
  const Members element(reference);
  ReferenceSpec record;
  record.name = ReadString(element, kName);
  record.interfaceName = ReadString(element, kInterface);
  record.cardinality = ManifestMember(element, kCardinality, kCardinalities).AsString();
  record.policy = ManifestMember(element, kPolicy, kPolicies).AsString();
  record.policyOption = ManifestMember(element, kPolicyOption, kPolicyOptions).AsString();
  // Find also returns a member that is null, so a null target throws as missing, while an absent
  // one leaves the record's target untouched.
  if (element.Find(kTarget) != nullptr) record.target = ReadString(element, kTarget);
  return record;
}

ComponentSpec ParseComponent(const Json::Value& component) {
  const Members element(component);
  ComponentSpec record;
  record.implementationClass = ReadString(element, kImplementationClass);
  record.injectReferences = true;
  if (element.Find(kInjectReferences) != nullptr) {
    record.injectReferences =
        ManifestMember(element, kInjectReferences, Json::booleanValue).Value().asBool();
  }
  if (element.Find(kService) != nullptr) record.service = ParseService(element);
  if (element.Find(kReferences) != nullptr) {
    const ManifestMember references(element, kReferences, Json::arrayValue);
    record.references.reserve(references.Value().size());
    for (const Json::Value& reference : references.Value()) {
      record.references.push_back(ParseReference(reference));
    }
  }
  return record;
}

}  // namespace

std::vector<ComponentSpec> ManifestParserImplV1::ParseComponents(const Json::Value& scr) const {
  // The Members made from scr here is gone after this statement, but the member points into the
  // document itself and stays valid.
  const ManifestMember components(scr, manifest::kComponents, Json::arrayValue);
  std::vector<ComponentSpec> result;
  result.reserve(components.Value().size());
  for (const Json::Value& element : components.Value()) {
    result.push_back(ParseComponent(element));
  }
  return result;
}
