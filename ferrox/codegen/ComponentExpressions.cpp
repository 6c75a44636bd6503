#include "ferrox/codegen/ComponentExpressions.hpp"

#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

// The "{0}" of a binder, kept for the statement's fill: filling a
// placeholder with itself leaves it as it stands.
constexpr std::string_view kKeepPlaceholder = "{0}";

template <typename Items, typename NameOf>
std::string JoinNames(const Items& items, NameOf nameOf) {
  std::string joined;
  std::size_t length = 0;
  for (const auto& item : items) length += nameOf(item).size() + 2;
  joined.reserve(length);
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it != items.begin()) joined += fixed_text::kSeparator;
    joined += nameOf(*it);
  }
  return joined;
}

}  // namespace

std::string MakeComponentId(const ComponentSpec& component) {
  const std::string& name = component.implementationClass;
  std::string id;
  id.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      id += '_';
      ++i;  // the pair is consumed whole, so matches never overlap
    } else {
      id += name[i];
    }
  }
  return id;
}

std::string MakeInjectFlagType(const ComponentSpec& component) {
  return std::string(component.injectReferences ? fixed_text::kTrueType : fixed_text::kFalseType);
}

std::string MakeBinderExpression(const ReferenceSpec& reference) {
  using namespace fixed_text;
  std::string expression;
  expression.reserve(96 + reference.interfaceName.size() + 3 * reference.name.size());
  const bool isStatic = manifest::MatchesIgnoringCase(reference.policy, manifest::kStaticPolicy);
  AppendFilled(expression, isStatic ? kStaticBinder : kDynamicBinder,
               {kKeepPlaceholder, reference.interfaceName, reference.name});
  return expression;
}

std::string JoinReferenceInterfaces(const ComponentSpec& component) {
  return JoinNames(component.references, [](const ReferenceSpec& reference) -> const std::string& {
    return reference.interfaceName;
  });
}

std::string JoinServiceInterfaces(const ServiceSpec& service) {
  return JoinNames(service.interfaces,
                   [](const std::string& name) -> const std::string& { return name; });
}
