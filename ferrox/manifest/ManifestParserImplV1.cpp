#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "ferrox/manifest/ManifestChoices.hpp"
#include "ferrox/manifest/ManifestMember.hpp"
#include "ferrox/manifest/ManifestParser.hpp"

namespace {

// The members each object of the manifest may hold, by position.
enum { kImplementationClass, kInjectReferences, kService, kReferences };
using std::string_view_literals::operator""sv;

constexpr std::array<std::string_view, 4> kComponentMembers = {
    "implementation-class"sv, "inject-references"sv, "service"sv, "references"sv};
enum { kScope, kInterfaces };
constexpr std::array<std::string_view, 2> kServiceMembers = {"scope"sv, "interfaces"sv};
enum { kName, kInterface, kCardinality, kPolicy, kPolicyOption, kTarget };
constexpr std::array<std::string_view, 6> kReferenceMembers = {
    "name"sv, "interface"sv, "cardinality"sv, "policy"sv, "policy-option"sv, "target"sv};

// The named members of one object, found in a single walk over it instead of
// one search per name. Absent members read as the shared null value, as a
// lookup by name gives them.
template <std::size_t N>
class Members {
 public:
  // names are literals, so names[0].data() ends in a NUL.
  Members(const Json::Value& object, const std::array<std::string_view, N>& names) {
    found.fill(nullptr);
    if (object.isNull()) return;
    // A lookup on anything else but an object raises the library's own error.
    if (!object.isObject()) (void)object[names[0].data()];
    const auto last = object.end();
    for (auto it = object.begin(); it != last; ++it) {
      const char* end = nullptr;
      const char* begin = it.memberName(&end);
      const std::string_view key(begin, static_cast<std::size_t>(end - begin));
      for (std::size_t i = 0; i < N; ++i) {
        if (key == names[i]) {
          found[i] = &*it;
          break;
        }
      }
    }
  }

  // Present, possibly with the value null (what isMember tells).
  bool Has(std::size_t i) const { return found[i] != nullptr; }

  LookedUpMember operator[](std::size_t i) const {
    return {found[i] != nullptr ? found[i] : &Json::Value::nullSingleton()};
  }

 private:
  std::array<const Json::Value*, N> found;
};

std::string ReadString(LookedUpMember member, const char* name) {
  return ManifestMember(member, name, Json::stringValue).AsString();
}

ServiceSpec ParseService(LookedUpMember member) {
  const ManifestMember service(member, "service", Json::objectValue);
  const Members<2> members(service.Value(), kServiceMembers);
  ServiceSpec record;
  record.scope = ManifestMember(members[kScope], "scope", kScopes).AsString();
  const ManifestMember interfaces(members[kInterfaces], "interfaces", Json::arrayValue);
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
  const Members<6> members(element, kReferenceMembers);
  ReferenceSpec record;
  record.name = ReadString(members[kName], "name");
  record.interfaceName = ReadString(members[kInterface], "interface");
  record.cardinality =
      ManifestMember(members[kCardinality], "cardinality", kCardinalities).AsString();
  record.policy = ManifestMember(members[kPolicy], "policy", kPolicies).AsString();
  record.policyOption =
      ManifestMember(members[kPolicyOption], "policy-option", kPolicyOptions).AsString();
  if (members.Has(kTarget)) record.target = ReadString(members[kTarget], "target");
  return record;
}

ComponentSpec ParseComponent(const Json::Value& element) {
  const Members<4> members(element, kComponentMembers);
  ComponentSpec record;
  record.implementationClass = ReadString(members[kImplementationClass], "implementation-class");
  record.injectReferences = true;
  if (members.Has(kInjectReferences)) {
    record.injectReferences =
        ManifestMember(members[kInjectReferences], "inject-references", Json::booleanValue)
            .Value()
            .asBool();
  }
  if (members.Has(kService)) record.service = ParseService(members[kService]);
  if (members.Has(kReferences)) {
    const ManifestMember references(members[kReferences], "references", Json::arrayValue);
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
