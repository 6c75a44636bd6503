#include <array>
#include <stdexcept>

#include "ferrox/manifest/ManifestChoices.hpp"
#include "ferrox/manifest/ManifestMember.hpp"
#include "ferrox/manifest/ManifestParser.hpp"

namespace {

std::string ReadString(const Json::Value& parent, const char* name) {
  return ManifestMember(parent, name, Json::stringValue).AsString();
}

ServiceSpec ParseService(const Json::Value& component) {
  const ManifestMember service(component, "service", Json::objectValue);
  ServiceSpec record;
  record.scope = ManifestMember(service.Value(), "scope", kScopes).AsString();
  const ManifestMember interfaces(service.Value(), "interfaces", Json::arrayValue);
  record.interfaces.reserve(interfaces.Value().size());
  for (const Json::Value& element : interfaces.Value()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!element.getString(&begin, &end) || begin == end) {
      throw std::runtime_error(
          "Invalid array value for the name 'interfaces'. Expected non-empty string");
    }
    record.interfaces.emplace_back(begin, end);
  }
  return record;
}

ReferenceSpec ParseReference(const Json::Value& element) {
  ReferenceSpec record;
  record.name = ReadString(element, "name");
  record.interfaceName = ReadString(element, "interface");
  record.cardinality = ManifestMember(element, "cardinality", kCardinalities).AsString();
  record.policy = ManifestMember(element, "policy", kPolicies).AsString();
  record.policyOption = ManifestMember(element, "policy-option", kPolicyOptions).AsString();
  if (element.isMember("target")) record.target = ReadString(element, "target");
  return record;
}

ComponentSpec ParseComponent(const Json::Value& element) {
  ComponentSpec record;
  record.implementationClass = ReadString(element, "implementation-class");
  record.injectReferences = true;
  if (element.isMember("inject-references")) {
    record.injectReferences =
        ManifestMember(element, "inject-references", Json::booleanValue).Value().asBool();
  }
  if (element.isMember("service")) record.service = ParseService(element);
  if (element.isMember("references")) {
    const ManifestMember references(element, "references", Json::arrayValue);
    record.references.reserve(references.Value().size());
    for (const Json::Value& reference : references.Value()) {
      record.references.push_back(ParseReference(reference));
    }
  }
  return record;
}

}  // namespace

std::vector<ComponentSpec> ManifestParserImplV1::ParseComponents(const Json::Value& scr) const {
  const ManifestMember components(scr, "components", Json::arrayValue);
  std::vector<ComponentSpec> result;
  result.reserve(components.Value().size());
  for (const Json::Value& element : components.Value()) {
    result.push_back(ParseComponent(element));
  }
  return result;
}
