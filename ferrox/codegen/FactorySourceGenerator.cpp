#include "ferrox/codegen/FactorySourceGenerator.hpp"

#include <utility>

#include "ferrox/codegen/ComponentExpressions.hpp"
#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"

namespace {

// An upper bound of the text's length, so the buffer grows once.
std::size_t EstimateLength(const std::vector<std::string>& headers,
                           const std::vector<ComponentSpec>& components) {
  std::size_t length = 512;
  for (const std::string& header : headers) length += header.size() + 16;
  for (const ComponentSpec& component : components) {
    const std::size_t classLength = component.implementationClass.size();
    length += 512 + 5 * classLength;
    for (const std::string& name : component.service.interfaces) length += name.size() + 2;
    for (const ReferenceSpec& reference : component.references) {
      length += 128 + 3 * classLength + 2 * reference.interfaceName.size() +
                3 * reference.name.size();
    }
  }
  return length;
}

}  // namespace

FactorySourceGenerator::FactorySourceGenerator(std::vector<std::string> headerList,
                                               std::vector<ComponentSpec> componentList)
    : headers(std::move(headerList)), components(std::move(componentList)) {
  text.reserve(EstimateLength(headers, components));
  WritePrologue();
  WriteFactoryFunctions();
}

std::string FactorySourceGenerator::GetSource() const { return text; }

void FactorySourceGenerator::Write(std::string_view piece) { text += piece; }

void FactorySourceGenerator::WritePrologue() {
  using namespace fixed_text;
  Write(kIncludeBlock);
  for (const std::string& header : headers) {
    Write(FillTemplate(kIncludeLine, header));
    Write(kLineFeed);
  }
  Write(kAliasBlock);
}

void FactorySourceGenerator::WriteFactoryFunctions() {
  for (const ComponentSpec& component : components) WriteFactoryFunction(component);
}

void FactorySourceGenerator::WriteFactoryFunction(const ComponentSpec& component) {
  using namespace fixed_text;
  const std::string& implementation = component.implementationClass;
  const bool hasReferences = !component.references.empty();

  Write(FillTemplate(kFactoryHead, MakeComponentId(component)));
  Write(kLineFeed);

  if (hasReferences) {
    Write(FillTemplate(kBinderVector, implementation));
    Write(kLineFeed);
    for (const ReferenceSpec& reference : component.references) {
      // Filled as a whole, so a "{0}" from the reference's names is filled too.
      std::string statement = kBinderStatementOpening;
      statement += MakeBinderExpression(reference);
      statement += kBinderStatementClosing;
      ReplacePlaceholder(statement, 0, implementation);
      Write(statement);
      Write(kLineFeed);
    }
  }

  // Never filled: names stand here exactly as stored.
  std::string creation = kCreationLineOpening;
  creation += implementation;
  creation += kTupleOpening;
  creation += JoinServiceInterfaces(component.service);
  creation += kTupleClosing;
  creation += kSeparator;
  creation += MakeInjectFlagType(component);
  if (hasReferences) {
    creation += kSeparator;
    creation += JoinReferenceInterfaces(component);
    creation += kCreationEndWithBinders;
  } else {
    creation += kCreationEndWithoutBinders;
  }
  Write(creation);
  Write(kLineFeed);

  Write(kReturnBlock);
  Write(kLineFeed);
  Write(FillTemplate(kDestroyFunction, MakeComponentId(component)));
  Write(kLineFeed);
}
