#include <array>
#include <stdexcept>

#include "ferrox/manifest/ManifestMember.hpp"
#include "ferrox/manifest/ManifestParser.hpp"

namespace {

constexpr std::array<const char*, 3> kScopes = {"singleton", "bundle", "prototype"};
constexpr std::array<const char*, 4> kCardinalities = {"1..1", "0..1", "1..n", "0..n"};
constexpr std::array<const char*, 2> kPolicies = {"static", "dynamic"};
constexpr std::array<const char*, 2> kPolicyOptions = {"reluctant", "greedy"};

std::string ReadString(const Json::Value& parent, const char* name) {
  return ManifestMember(parent, name, Json::stringValue).AsString();
}

ServiceSpec ParseService(const Json::Value& component) {
  const ManifestMember service(component, "service", Json::objectValue);
  ServiceSpec spec;
  spec.scope = ManifestMember(service.Value(), "scope", kScopes).AsString();
  const ManifestMember interfaces(service.Value(), "interfaces", Json::arrayValue);
  spec.interfaces.reserve(interfaces.Value().size());
  for (const Json::Value& element : interfaces.Value()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!element.getString(&begin, &end) || begin == end) {
      throw std::runtime_error(
          "Invalid array value for the name 'interfaces'. Expected non-empty string");
    }
    spec.interfaces.emplace_back(begin, end);
  }
  return spec;
}

ReferenceSpec ParseReference(const Json::Value& element) {
  ReferenceSpec spec;
  spec.name = ReadString(element, "name");
  spec.interfaceName = ReadString(element, "interface");
  spec.cardinality = ManifestMember(element, "cardinality", kCardinalities).AsString();
  spec.policy = ManifestMember(element, "policy", kPolicies).AsString();
  spec.policyOption = ManifestMember(element, "policy-option", kPolicyOptions).AsString();
  if (element.isMember("target")) spec.target = ReadString(element, "target");
  return spec;
}

ComponentSpec ParseComponent(const Json::Value& element) {
  ComponentSpec spec;
  spec.implementationClass = ReadString(element, "implementation-class");
  spec.injectReferences = true;
  if (element.isMember("inject-references")) {
    spec.injectReferences =
        ManifestMember(element, "inject-references", Json::booleanValue).Value().asBool();
  }
  if (element.isMember("service")) spec.service = ParseService(element);
  if (element.isMember("references")) {
    const ManifestMember references(element, "references", Json::arrayValue);
    spec.references.reserve(references.Value().size());
    for (const Json::Value& reference : references.Value()) {
      spec.references.push_back(ParseReference(reference));
    }
  }
  return spec;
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
