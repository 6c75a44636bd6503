#include "ferrox/codegen/FactorySourceGenerator.hpp"

#include <stdexcept>
#include <utility>

#include "ferrox/codegen/ComponentExpressions.hpp"
#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"

namespace {

constexpr std::size_t kSmallText = std::size_t{64} << 10;
// Room past a piece's size for the component that fills it.
constexpr std::size_t kLargeComponent = 4096;

// Appends the filled template and ends the line.
void WriteLine(TextBuffer& text, const Template& pieces,
               std::initializer_list<std::string_view> values) {
  AppendFilled(text, pieces, values);
  text.append(fixed_text::kLineFeed);
}

void WritePrologue(TextBuffer& text, const std::vector<std::string>& headers) {
  using namespace fixed_text;
  text.append(kIncludeBlock);
  for (const std::string& header : headers) WriteLine(text, kIncludeLine, {header});
  text.append(kAliasBlock);
}

}  // namespace

FactorySourceGenerator::FactorySourceGenerator(const std::vector<std::string>& headers,
                                               const std::vector<ComponentSpec>& components)
    : FactorySourceGenerator(headers, nullptr, 0) {
  for (const ComponentSpec& component : components) Add(component);
}

FactorySourceGenerator::FactorySourceGenerator(const std::vector<std::string>& headers,
                                               Sink textSink, std::size_t size)
    : sink(std::move(textSink)), pieceSize(size) {
  WritePrologue(text, headers);
  Flush();
}

void FactorySourceGenerator::Add(const ComponentSpec& component) {
  // The same identifier ends both function names.
  id.clear();
  AppendComponentId(id, component.implementationClass);
  WriteCreationFunction(component);
  WriteLine(text, fixed_text::kDeletionFunction, {id.view()});
  Flush();
}

void FactorySourceGenerator::WriteCreationFunction(const ComponentSpec& component) {
  using namespace fixed_text;
  WriteLine(text, kFactoryHead, {id.view()});
  const bool binders = !component.references.empty();
  if (binders) WriteBinders(component);
  // The lists are written straight into their slots.
  const auto fill = [&](TextBuffer& out, std::uint64_t slot) {
    switch (slot) {
      case 0:
        out.append(component.implementationClass);
        return;
      case 1:
        AppendServiceInterfaces(out, component.service);
        return;
      case 2:
        out.append(InjectFlagType(component.injectReferences));
        return;
      case 3:
        if (binders) {
          AppendReferenceInterfaces(out, component);
          return;
        }
        break;
      default:
        break;
    }
    throw std::logic_error("a creation line of ferrox's has a slot with no value");
  };
  AppendFilledBy(text, binders ? kCreationLineWithBinders : kCreationLine, fill);
  text.append(kLineFeed);
  WriteLine(text, kFactoryEnd, {});
}

void FactorySourceGenerator::WriteBinders(const ComponentSpec& component) {
  using namespace fixed_text;
  WriteLine(text, kBinderVector, {component.implementationClass});
  for (const ReferenceSpec& reference : component.references) {
    // The binder is written straight into the statement's one slot.
    AppendFilledBy(text, kBinderStatement, [&](TextBuffer& out, std::uint64_t) {
      AppendBinderExpression(out, reference, component.implementationClass);
    });
    text.append(kLineFeed);
  }
}

void FactorySourceGenerator::Flush() {
  if (!sink) return;
  // Sized once the text is plainly large: a piece overshoots its size by at
  // most the component that fills it, and a small output never asks for more.
  if (text.size() >= kSmallText && text.capacity() < pieceSize + kLargeComponent) {
    text.reserve(pieceSize + kLargeComponent);
  }
  if (text.size() >= pieceSize) {
    sink(text.view());
    text.clear();
  }
}

void FactorySourceGenerator::Finish() {
  if (sink && text.size() != 0) {
    sink(text.view());
    text.clear();
  }
}

std::string FactorySourceGenerator::GetSource() const { return std::string(text.view()); }
