#include "ferrox/driver/RunSequence.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/OptionLookup.hpp"
#include "ferrox/driver/OrderedPieces.hpp"
#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"

namespace {

// The document path's records, rendered in turn and streamed through a
// bounded buffer.
void WriteRecords(const std::vector<ComponentSpec>& components,
                  const std::vector<std::string>& headers, OutputFile& output) {
  FactorySourceWriter writer(headers, [&output](std::string_view piece) { output.Write(piece); });
  ComponentView view;
  for (const ComponentSpec& component : components) {
    ViewOf(component, view);
    writer.Add(view);
  }
  writer.Finish();
  output.Finish();
}

// On one thread the manifest is read once: each record is rendered as soon
// as it is read, to an output written through a temporary, before the rest
// of the manifest is checked. A failed write is held back until the
// manifest is known to be plainly valid, so that a manifest's message still
// comes first. Its records, when it was not plainly valid: the output is
// then left unwritten.
std::optional<ManifestRead> WriteAsRead(const std::string& manifestPath,
                                        const std::vector<std::string>& headers,
                                        OutputFile& output) {
  std::exception_ptr failed;
  FactorySourceWriter writer(headers, [&output](std::string_view piece) { output.Write(piece); });
  ManifestRead manifest = ReadManifestOnce(manifestPath, [&](const ComponentView& component) {
    if (failed) return;
    try {
      writer.Add(component);
    } catch (...) {
      failed = std::current_exception();
    }
  });
  if (!manifest.handedOn) return manifest;
  if (failed) std::rethrow_exception(failed);
  writer.Finish();
  output.Finish();
  return std::nullopt;
}

}  // namespace

void RunGenerator(const std::vector<std::string>& args, const RunEnvironment& environment) {
  // Every option is checked before the manifest is touched.
  const std::string manifestPath = args[FindOptionValue(args, "--manifest")];
  const std::string outputPath = args[FindOptionValue(args, "--out-file")];
  std::vector<std::string> headers =
      CollectValues(args, FindOptionValue(args, "--include-headers"));

  // Threads beyond this one only where the build grants them and the
  // manifest is large enough for them to pay. They end before the grant's
  // tokens go back, however the run ends.
  const ThreadGrant grant(environment, RegularFileSize(manifestPath), &ProcessorsAllowed);
  if (grant.Extra() == 0) {
    if (std::unique_ptr<OutputFile> early = OutputFile::OpenStaged(outputPath)) {
      std::optional<ManifestRead> manifest = WriteAsRead(manifestPath, headers, *early);
      early.reset();
      if (manifest) {
        OutputFile output(outputPath);
        WriteRecords(manifest->components, headers, output);
      }
      return;
    }
  }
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
  if (!manifest.quick) {
    WriteRecords(manifest.components, headers, output);
    return;
  }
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
  // A task's failure fails the run before its output takes the old one's
  // place.
  pool.Finish();
  output.Finish();
}
