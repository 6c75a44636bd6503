#include "ferrox/driver/RunSequence.hpp"

#include <string_view>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/OptionLookup.hpp"
#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"

void RunGenerator(const std::vector<std::string>& args) {
  // Every option is checked before the manifest is touched.
  const std::string manifestPath = args[FindOptionValue(args, "--manifest")];
  const std::string outputPath = args[FindOptionValue(args, "--out-file")];
  std::vector<std::string> headers =
      CollectValues(args, FindOptionValue(args, "--include-headers"));

  // The manifest is checked whole before the output file is opened.
  ManifestRead manifest = ReadManifest(manifestPath);
  // Each record is rendered as it is handed on and the text streamed
  // through a bounded buffer, so the text is never held whole.
  OutputFile output(outputPath);
  FactorySourceWriter writer(headers, [&output](std::string_view piece) { output.Write(piece); });
  if (manifest.quick) {
    QuickRead(*manifest.quick,
              [&writer](const ComponentView& component) { writer.Add(component); });
  } else {
    ComponentView view;
    for (const ComponentSpec& component : manifest.components) {
      ViewOf(component, view);
      writer.Add(view);
    }
  }
  writer.Finish();
  output.Finish();
}
