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

constexpr std::size_t kSmallText = std::size_t{64} << 10;
constexpr std::size_t kLongLine = 4096;

}  // namespace

FactorySourceWriter::FactorySourceWriter(const std::vector<std::string>& headers, Sink textSink,
                                         std::size_t size, std::size_t expectedLength)
    : sink(std::move(textSink)), pieceSize(size) {
  if (!sink) {
    text.reserve(expectedLength);
    AdviseLargeBuffer(text.data(), text.capacity());
  }
  using namespace fixed_text;
  Write(kIncludeBlock);
  for (const std::string& header : headers) {
    WriteFilled(kIncludeLine, header);
    EndLine();
  }
  Write(kAliasBlock);
}

void FactorySourceWriter::Finish() {
  if (sink && !text.empty()) {
    sink(text);
    text.clear();
  }
}

std::string FactorySourceWriter::TakeText() && { return std::move(text); }

// Only at a line's end: a binder statement is filled in place, so a piece
// must not end inside one.
void FactorySourceWriter::EndLine() {
  text += fixed_text::kLineFeed;
  if (!sink) return;
  // Sized once the text is plainly large: a piece overshoots its size by at
  // most the line that fills it, and a small output never asks for more.
  if (text.size() >= kSmallText && text.capacity() < pieceSize + kLongLine) {
    text.reserve(pieceSize + kLongLine);
  }
  if (text.size() >= pieceSize) {
    sink(text);
    text.clear();
  }
}

void FactorySourceWriter::Write(std::string_view piece) { text += piece; }

// Appends FillTemplate(templateText, value) without building it apart: the
// template's own "{0}"s take the value and nothing inserted is scanned again,
// so the appended text is the same.
void FactorySourceWriter::WriteFilled(std::string_view templateText, std::string_view value) {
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

void FactorySourceWriter::Add(const ComponentSpec& component) {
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

FactorySourceGenerator::FactorySourceGenerator(std::vector<std::string> headerList,
                                               std::vector<ComponentSpec> componentList)
    : headers(std::move(headerList)), components(std::move(componentList)) {
  FactorySourceWriter writer(headers, nullptr, 0, EstimateLength(headers, components));
  for (const ComponentSpec& component : components) writer.Add(component);
  text = std::move(writer).TakeText();
}

std::string FactorySourceGenerator::GetSource() const { return text; }

std::string FactorySourceGenerator::TakeSource() && { return std::move(text); }
