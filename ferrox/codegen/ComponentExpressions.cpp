#include "ferrox/codegen/ComponentExpressions.hpp"

#include <stdexcept>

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

// The name with the class for each "{0}" in it, appended as it is filled:
// the search resumes behind each "{0}", as filling the name would.
void AppendWithClass(TextBuffer& out, std::string_view name, std::string_view implementationClass) {
  std::size_t from = 0;
  for (std::size_t at = name.find("{0}"); at != std::string_view::npos;
       at = name.find("{0}", from)) {
    out.append(name.substr(from, at - from));
    out.append(implementationClass);
    from = at + 3;
  }
  out.append(name.substr(from));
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
void AppendBinderExpression(TextBuffer& out, const ReferenceSpec& reference,
                            std::string_view implementationClass) {
  using namespace fixed_text;
  const bool isStatic = manifest::MatchesIgnoringCase(reference.policy, manifest::kStaticPolicy);
  // {0}: the class, {1}: the interface, {2}: the name.
  const auto fill = [&](TextBuffer& text, std::uint64_t slot) {
    if (slot > 2) throw std::logic_error("a binder of ferrox's has a slot with no value");
    if (slot == 0) {
      text.append(implementationClass);
    } else {
      AppendWithClass(text, slot == 1 ? reference.interfaceName : reference.name,
                      implementationClass);
    }
  };
  AppendFilledBy(out, isStatic ? kStaticBinder : kDynamicBinder, fill);
}

void AppendReferenceInterfaces(TextBuffer& out, const ComponentSpec& component) {
  AppendJoined(out, component.references, [](const ReferenceSpec& reference) {
    return std::string_view(reference.interfaceName);
  });
}

void AppendServiceInterfaces(TextBuffer& out, const ServiceSpec& service) {
  AppendJoined(out, service.interfaces,
               [](const std::string& name) { return std::string_view(name); });
}
