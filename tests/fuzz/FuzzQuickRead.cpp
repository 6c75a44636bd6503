// Manifest bytes through both paths: whenever the quick reader accepts a
// manifest, the document path must accept the same text and give equal
// records, and the bytes the quick path streams out must be the bytes the
// document path renders whole.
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
#include "ferrox/manifest/QuickReader.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"
#include "support/DocumentPath.hpp"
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
  const auto quick = QuickReadAll(text);
  if (!quick) return 0;
  ++tally.quick;
  const DocumentOutcome document = ReadByDocument(text);
  Require(document.accepted, "quick reader accepted what the document path rejects",
          document.message + "\n" + text);
  Require(SameRecords(document.components, *quick), "the readers' records differ", text);

  // As ferrox runs each path: records built one at a time and streamed out
  // in small pieces, so that pieces end all over the text; or the whole
  // text at once.
  const std::vector<std::string> headers = {"a.h", "{0}.h"};
  const std::optional<QuickManifest> checked = QuickCheck(text);
  Require(checked.has_value(), "QuickCheck refuses what QuickReadAll reads", text);
  std::string streamed;
  FactorySourceWriter writer(
      headers, [&](std::string_view piece) { streamed += piece; }, 1 + size % 61);
  QuickRead(*checked, [&](const ComponentView& component) { writer.Add(component); });
  writer.Finish();
  const std::string whole = FactorySourceGenerator(headers, document.components).GetSource();
  Require(streamed == whole, "the paths' bytes differ", text);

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
