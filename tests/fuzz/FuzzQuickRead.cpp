// Manifest bytes through both paths: whenever the quick reader accepts a
// manifest, the document path must accept the same text and give equal
// records, and the bytes the quick path writes a piece at a time must be
// the bytes the document path renders whole. The quick reader streamed, in
// any split and on threads, and checking as it reads, must answer as it
// does in one walk.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "FuzzCheck.hpp"
#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"
#include "ferrox/driver/OrderedPieces.hpp"
#include "ferrox/manifest/QuickReader.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"
#include "support/DocumentPath.hpp"
#include "support/Records.hpp"

namespace {

// How often the quick reader answered, and how often threads took part,
// printed when the run ends.
struct Tally {
  std::uint64_t inputs = 0;
  std::uint64_t quick = 0;
  std::uint64_t threaded = 0;
  ~Tally() {
    std::fprintf(stderr, "quick reader gave records for %llu of %llu inputs\n",
                 static_cast<unsigned long long>(quick), static_cast<unsigned long long>(inputs));
    std::fprintf(stderr, "quick reader read on more than one thread for %llu of %llu inputs\n",
                 static_cast<unsigned long long>(threaded),
                 static_cast<unsigned long long>(inputs));
  }
};
Tally tally;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ++tally.inputs;
  const auto quick = QuickReadAll(text);

  // The same text streamed, in segments from guesses read on threads of
  // their own as a granted run reads them, through windows and pieces of
  // sizes the input picks: every split reads as the one walk.
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> otherThread{false};
  Workers workers(2);
  QuickSplit split;
  split.segments = 1 + size % 7;
  split.windowSize = 16 + (size == 0 ? 0 : data[0] % 64);
  split.pieceSize = 1 + size % 61;
  split.tasks = {workers.Most(),
                 [&workers](std::function<void()> task) { return workers.Run(std::move(task)); }};
  split.copy = [&text, &otherThread, caller](std::size_t offset, char* into, std::size_t length) {
    if (std::this_thread::get_id() != caller) otherThread = true;
    return text.copy(into, length, offset);
  };
  const auto streamed = QuickReadAll(text, split);
  Require(quick.has_value() == streamed.has_value(), "a split reads otherwise than one walk", text);
  // Checked and read in one walk, as a run on one thread reads, whole and
  // streamed, rendering as it goes.
  const std::vector<std::string> headers = {"a.h", "{0}.h"};
  std::vector<ComponentSpec> once;
  std::string onceTexts[2];
  for (const bool streamedOnce : {false, true}) {
    std::string& onceText = onceTexts[streamedOnce ? 1 : 0];
    QuickSplit alone;
    if (streamedOnce) {
      alone.windowSize = split.windowSize;
      alone.copy = split.copy;
    }
    once.clear();
    FactorySourceWriter writer(
        headers, [&onceText](std::string_view piece) { onceText += piece; }, 64);
    const bool readOnce = QuickReadOnce(text, alone, [&](const ComponentView& component) {
      once.push_back(CopyOf(component));
      writer.Add(component);
    });
    writer.Finish();
    Require(quick.has_value() == readOnce, "one walk that reads as it checks answers otherwise",
            text);
    if (quick) Require(SameRecords(*quick, once), "the read-once records differ", text);
  }
  if (!quick) return 0;
  ++tally.quick;
  Require(SameRecords(*quick, *streamed), "a split's records differ from one walk's", text);
  const DocumentOutcome document = ReadByDocument(text);
  Require(document.accepted, "quick reader accepted what the document path rejects",
          document.message + "\n" + text);
  Require(SameRecords(document.components, *quick), "the readers' records differ", text);

  // As ferrox runs each path: records built one at a time, a piece of the
  // list after another, the first after the prologue; or the whole text at
  // once.
  const std::optional<QuickManifest> checked = QuickCheck(text, split);
  Require(checked.has_value(), "QuickCheck refuses what QuickReadAll reads", text);
  TextBuffer streamedText;
  AppendPrologue(streamedText, headers);
  ComponentSourceWriter writer;
  QuickScratch scratch;
  for (std::size_t i = 0; i < checked->pieces.size(); ++i) {
    QuickReadPiece(*checked, i, scratch,
                   [&](const ComponentView& component) { writer.Add(streamedText, component); });
  }
  const std::string whole = FactorySourceGenerator(headers, document.components).GetSource();
  Require(streamedText.view() == whole, "the paths' bytes differ", text);
  for (const std::string& onceText : onceTexts) {
    Require(onceText == whole, "the bytes rendered as read differ from the whole text", text);
  }

  // The pieces rendered side by side on threads and taken in order, as a
  // run granted threads writes them.
  Workers renderers(2);
  std::string rendered;
  MakeInOrder(
      checked->pieces.size(), &renderers,
      [&]() -> PieceMaker {
        return [&, own = ComponentSourceWriter(), room = QuickScratch()](
                   std::size_t index, TextBuffer& piece) mutable {
          if (std::this_thread::get_id() != caller) otherThread = true;
          if (index == 0) AppendPrologue(piece, headers);
          QuickReadPiece(*checked, index, room,
                         [&](const ComponentView& component) { own.Add(piece, component); });
        };
      },
      [&rendered](std::size_t, const std::vector<std::string_view>& pieces) {
        for (const std::string_view piece : pieces) rendered += piece;
      });
  Require(rendered == whole, "the pieces rendered on threads differ from the whole text", text);
  if (otherThread) ++tally.threaded;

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
