#include "ferrox/codegen/ComponentExpressions.hpp"

#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

template <typename Items, typename NameOf>
void AppendJoined(TextBuffer& out, const Items& items, NameOf nameOf) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it != items.begin()) out.append(fixed_text::kSeparator);
    out.append(nameOf(*it));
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

void AppendComponentId(TextBuffer& out, std::string_view name) {
  std::size_t from = 0;
  // Each pair is consumed whole, so matches never overlap.
  for (std::size_t pair = name.find("::"); pair != std::string_view::npos;
       pair = name.find("::", from)) {
    out.append(name.substr(from, pair - from));
    out.append("_");
    from = pair + 2;
  }
  out.append(name.substr(from));
}

std::string_view InjectFlagType(bool injectReferences) {
  return injectReferences ? fixed_text::kTrueType : fixed_text::kFalseType;
}

// A "{0}" never forms across a name's edge: no template puts "{" or "{0"
// before one, nor "}" or "0}" after it. So filling each name on its own
// gives the text that filling the whole expression would.
void AppendBinderExpression(TextBuffer& out, const ReferenceView& reference,
                            std::string_view implementationClass) {
  using namespace fixed_text;
  std::string interfaceFilled, nameFilled;
  const bool isStatic = manifest::MatchesIgnoringCase(reference.policy, manifest::kStaticPolicy);
  AppendFilled(out, isStatic ? kStaticBinder : kDynamicBinder,
               {implementationClass,
                WithClass(reference.interfaceName, implementationClass, interfaceFilled),
                WithClass(reference.name, implementationClass, nameFilled)});
}

void AppendReferenceInterfaces(TextBuffer& out, const ComponentView& component) {
  AppendJoined(out, component.references,
               [](const ReferenceView& reference) { return reference.interfaceName; });
}

void AppendServiceInterfaces(TextBuffer& out, const ComponentView& component) {
  AppendJoined(out, component.interfaces, [](std::string_view name) { return name; });
}
