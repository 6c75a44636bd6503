#include "ferrox/driver/RunSequence.hpp"

#include <string_view>
#include <utility>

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

  // The output file is opened only once the manifest is fully read and
  // checked.
  ManifestRecords manifest = ReadManifest(manifestPath);
  if (manifest.plainlyValid) {
    // Streamed through a bounded buffer: the text is never held whole.
    OutputFile output(outputPath);
    FactorySourceGenerator::Stream(std::move(headers), std::move(manifest.components),
                                   [&output](std::string_view piece) { output.Write(piece); });
    output.Finish();
    return;
  }
  // The document path builds the whole text first, as it always has.
  const std::string source =
      FactorySourceGenerator(std::move(headers), std::move(manifest.components)).TakeSource();
  WriteOutputFile(outputPath, source);
}
