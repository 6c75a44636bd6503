// Manifest bytes through both paths: whenever the quick reader accepts a
// manifest, the document path must accept the same text and give equal
// records, and the text rendered as the records come, in pieces, must be
// the text rendered whole. Through any window and any size of read the
// quick reader answers as it does with the text at hand.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.hpp"
#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"
#include "support/DocumentPath.hpp"
#include "support/QuickRecords.hpp"
#include "support/Records.hpp"

namespace {

// How often the quick reader answered, printed when the run ends.
struct Tally {
  std::uint64_t inputs = 0;
  std::uint64_t quick = 0;
  ~Tally() {
    std::fprintf(stderr, "quick reader gave records for %llu of %llu inputs\n",
                 static_cast<unsigned long long>(quick), static_cast<unsigned long long>(inputs));
  }
};
Tally tally;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ++tally.inputs;
  const auto quick = QuickRecords(text);
  // The window's size and the reads' follow from the input, so every
  // pair is met.
  const std::size_t room = 16 + size % 97;
  const std::size_t chunk = 1 + (size / 97) % 13;
  const auto windowed = QuickRecords(text, room, chunk);
  Require(quick.has_value() == windowed.has_value(),
          "the quick reader answers otherwise through a small window", text);
  if (!quick) return 0;
  ++tally.quick;
  Require(SameRecords(*quick, *windowed), "a small window gives other records", text);
  const DocumentOutcome document = ReadByDocument(text);
  Require(document.accepted, "the quick reader accepts what the document path rejects",
          document.message + "\n" + text);
  Require(SameRecords(document.components, *quick), "the two paths give different records", text);

  const std::vector<std::string> headers = {"a.h"};
  const std::string whole = FactorySourceGenerator(headers, document.components).GetSource();
  std::string rendered;
  FactorySourceGenerator streamed(
      headers, [&rendered](std::string_view piece) { rendered += piece; }, 1 + size % 200);
  for (const ComponentSpec& component : *quick) streamed.Add(component);
  streamed.Finish();
  Require(rendered == whole, "the text rendered in pieces differs from the whole text", text);

  // Each binder statement as the whole statement, its binder's own "{0}"
  // kept, filled once with the class: the names' placeholders are filled
  // one by one, and must come out the same.
  std::size_t from = 0;
  for (const ComponentSpec& component : *quick) {
    for (const ReferenceSpec& reference : component.references) {
      const bool isStatic =
          manifest::MatchesIgnoringCase(reference.policy, manifest::kStaticPolicy);
      std::string binder;
      AppendFilled(binder, isStatic ? fixed_text::kStaticBinder : fixed_text::kDynamicBinder,
                   {"{0}", reference.interfaceName, reference.name});
      std::string statement;
      AppendFilled(statement, fixed_text::kBinderStatement, {binder});
      ReplacePlaceholder(statement, 0, component.implementationClass);
      from = whole.find(statement + "\n", from);
      Require(from != std::string::npos, "a binder statement differs from the whole fill",
              statement + "\n" + text);
    }
  }
  return 0;
}
