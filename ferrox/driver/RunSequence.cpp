#include "ferrox/driver/RunSequence.hpp"

#include <functional>
#include <string_view>
#include <utility>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/OptionLookup.hpp"
#include "ferrox/driver/OrderedPieces.hpp"
#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"

void RunGenerator(const std::vector<std::string>& args, const RunEnvironment& environment) {
  // Every option is checked before the manifest is touched.
  const std::string manifestPath = args[FindOptionValue(args, "--manifest")];
  const std::string outputPath = args[FindOptionValue(args, "--out-file")];
  std::vector<std::string> headers =
      CollectValues(args, FindOptionValue(args, "--include-headers"));

  // Threads beyond this one only where the build grants them and the
  // manifest is large enough for them to pay. They end before the grant's
  // tokens go back, however the run ends.
  const ThreadGrant grant(environment, RegularFileSize(manifestPath), ProcessorsAllowed());
  Workers pool(grant.Extra());
  Workers* const workers = grant.Extra() > 0 ? &pool : nullptr;
  TaskRunner tasks;
  if (workers != nullptr) {
    tasks = {pool.Most(),
             [&pool](std::function<void()> task) { return pool.Run(std::move(task)); }};
  }

  // The manifest is checked whole before the output file is opened.
  ManifestRead manifest = ReadManifest(manifestPath, tasks);
  OutputFile output(outputPath);
  if (manifest.quick) {
    // The pieces of the components list are rendered side by side and
    // written in order, so the text is never held whole; the first begins
    // with the prologue.
    const QuickManifest& quick = *manifest.quick;
    MakeInOrder(
        quick.pieces.size(), workers,
        [&quick, &headers]() -> PieceMaker {
          // Each thread's own writer and scratch, reused from piece to piece.
          return [&quick, &headers, writer = ComponentSourceWriter(), scratch = QuickScratch()](
                     std::size_t index, TextBuffer& text) mutable {
            if (index == 0) AppendPrologue(text, headers);
            QuickReadPiece(quick, index, scratch,
                           [&](const ComponentView& component) { writer.Add(text, component); });
          };
        },
        [&output](std::size_t, const std::vector<std::string_view>& pieces) {
          output.Write(pieces);
        });
  } else {
    // Each record is rendered in turn and the text streamed through a
    // bounded buffer.
    FactorySourceWriter writer(headers, [&output](std::string_view piece) { output.Write(piece); });
    ComponentView view;
    for (const ComponentSpec& component : manifest.components) {
      ViewOf(component, view);
      writer.Add(view);
    }
    writer.Finish();
  }
  // A task's failure fails the run before its output takes the old one's
  // place.
  pool.Finish();
  output.Finish();
}
