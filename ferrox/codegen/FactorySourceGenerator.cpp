#include "ferrox/codegen/FactorySourceGenerator.hpp"

#include <utility>

#include "ferrox/codegen/ComponentExpressions.hpp"
#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/platform/Platform.hpp"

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
      length +=
          128 + 3 * classLength + 2 * reference.interfaceName.size() + 3 * reference.name.size();
    }
  }
  return length;
}

}  // namespace

FactorySourceGenerator::FactorySourceGenerator(std::vector<std::string> headerList,
                                               std::vector<ComponentSpec> componentList)
    : FactorySourceGenerator(std::move(headerList), std::move(componentList), nullptr, 0) {}

FactorySourceGenerator::FactorySourceGenerator(std::vector<std::string> headerList,
                                               std::vector<ComponentSpec> componentList,
                                               const Sink* textSink, std::size_t size)
    : headers(std::move(headerList)),
      components(std::move(componentList)),
      sink(textSink),
      pieceSize(size) {
  if (sink != nullptr) {
    // A piece overshoots its size by at most the line that fills it.
    text.reserve(pieceSize + 4096);
  } else {
    text.reserve(EstimateLength(headers, components));
    AdviseLargeBuffer(text.data(), text.capacity());
  }
  WritePrologue();
  WriteFactoryFunctions();
  if (sink != nullptr && !text.empty()) (*sink)(text);
}

void FactorySourceGenerator::Stream(std::vector<std::string> headers,
                                    std::vector<ComponentSpec> components, const Sink& sink,
                                    std::size_t pieceSize) {
  FactorySourceGenerator(std::move(headers), std::move(components), &sink, pieceSize);
}

// Only at a line's end: a binder statement is filled in place, so a piece
// must not end inside one.
void FactorySourceGenerator::EndLine() {
  text += fixed_text::kLineFeed;
  if (sink != nullptr && text.size() >= pieceSize) {
    (*sink)(text);
    text.clear();
  }
}

std::string FactorySourceGenerator::GetSource() const { return text; }

std::string FactorySourceGenerator::TakeSource() && { return std::move(text); }

void FactorySourceGenerator::Write(std::string_view piece) { text += piece; }

// Appends FillTemplate(templateText, value) without building it apart: the
// template's own "{0}"s take the value and nothing inserted is scanned again,
// so the appended text is the same.
void FactorySourceGenerator::WriteFilled(std::string_view templateText, std::string_view value) {
  constexpr std::string_view kPlaceholder = "{0}";
  std::size_t from = 0;
  for (std::size_t at = templateText.find(kPlaceholder); at != std::string_view::npos;
       at = templateText.find(kPlaceholder, from)) {
    text += templateText.substr(from, at - from);
    text += value;
    from = at + kPlaceholder.size();
  }
  text += templateText.substr(from);
}

void FactorySourceGenerator::WritePrologue() {
  using namespace fixed_text;
  Write(kIncludeBlock);
  for (const std::string& header : headers) {
    WriteFilled(kIncludeLine, header);
    EndLine();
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

  // The same identifier ends both function names.
  const std::string id = MakeComponentId(component);
  WriteFilled(kFactoryHead, id);
  EndLine();

  if (hasReferences) {
    WriteFilled(kBinderVector, implementation);
    EndLine();
    for (const ReferenceSpec& reference : component.references) {
      // Filled as a whole, so a "{0}" from the reference's names is filled
      // too. The statement is filled where it stands, at the end of the text.
      const std::size_t statementStart = text.size();
      Write(kBinderStatementOpening);
      Write(MakeBinderExpression(reference));
      Write(kBinderStatementClosing);
      ReplacePlaceholder(text, 0, implementation, statementStart);
      EndLine();
    }
  }

  // Never filled: names stand here exactly as stored.
  Write(kCreationLineOpening);
  Write(implementation);
  Write(kTupleOpening);
  Write(JoinServiceInterfaces(component.service));
  Write(kTupleClosing);
  Write(kSeparator);
  Write(MakeInjectFlagType(component));
  if (hasReferences) {
    Write(kSeparator);
    Write(JoinReferenceInterfaces(component));
    Write(kCreationEndWithBinders);
  } else {
    Write(kCreationEndWithoutBinders);
  }
  EndLine();

  Write(kReturnBlock);
  EndLine();
  WriteFilled(kDestroyFunction, id);
  EndLine();
}
