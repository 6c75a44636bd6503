#include "ferrox/codegen/ComponentExpressions.hpp"

#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

template <typename Items, typename NameOf>
void AppendJoined(std::string& out, const Items& items, NameOf nameOf) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it != items.begin()) out += fixed_text::kSeparator;
    out += nameOf(*it);
  }
}

// The name with the class for each "{0}" in it; filled in filled only when
// it holds one, which names seldom do.
std::string_view WithClass(std::string_view name, std::string_view implementationClass,
                           std::string& filled) {
  if (name.find("{0}") == std::string_view::npos) return name;
  filled.assign(name);
  ReplacePlaceholder(filled, 0, implementationClass);
  return filled;
}

}  // namespace

void AppendComponentId(std::string& out, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '_';
      ++i;  // the pair is consumed whole, so matches never overlap
    } else {
      out += name[i];
    }
  }
}

std::string_view InjectFlagType(bool injectReferences) {
  return injectReferences ? fixed_text::kTrueType : fixed_text::kFalseType;
}

// A "{0}" never forms across a name's edge: no template puts "{" or "{0"
// before one, nor "}" or "0}" after it. So filling each name on its own
// gives the text that filling the whole expression would.
void AppendBinderExpression(std::string& out, const ReferenceView& reference,
                            std::string_view implementationClass) {
  using namespace fixed_text;
  std::string interfaceFilled, nameFilled;
  const bool isStatic = manifest::MatchesIgnoringCase(reference.policy, manifest::kStaticPolicy);
  AppendFilled(out, isStatic ? kStaticBinder : kDynamicBinder,
               {implementationClass, WithClass(reference.interfaceName, implementationClass,
                                               interfaceFilled),
                WithClass(reference.name, implementationClass, nameFilled)});
}

void AppendReferenceInterfaces(std::string& out, const ComponentView& component) {
  AppendJoined(out, component.references,
               [](const ReferenceView& reference) { return reference.interfaceName; });
}

void AppendServiceInterfaces(std::string& out, const ComponentView& component) {
  AppendJoined(out, component.interfaces, [](std::string_view name) { return name; });
}
