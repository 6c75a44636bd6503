#include "ferrox/driver/RunSequence.hpp"

#include <string_view>
#include <utility>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/OptionLookup.hpp"
#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"
#include "ferrox/platform/Platform.hpp"

void RunGenerator(const std::vector<std::string>& args) {
  // Every option is checked before the manifest is touched.
  const std::string manifestPath = args[FindOptionValue(args, "--manifest")];
  const std::string outputPath = args[FindOptionValue(args, "--out-file")];
  std::vector<std::string> headers =
      CollectValues(args, FindOptionValue(args, "--include-headers"));

  // The manifest is checked whole before the output file is opened.
  ManifestRead manifest = ReadManifest(manifestPath);
  if (manifest.quick) {
    // Each record is rendered as it is built and the text streamed through
    // a bounded buffer: neither is ever held whole.
    OutputFile output(outputPath);
    FactorySourceWriter writer(headers, [&output](std::string_view piece) { output.Write(piece); });
    QuickRead(*manifest.quick, [&writer](const ComponentView& component) { writer.Add(component); });
    writer.Finish();
    output.Finish();
    return;
  }
  // Any other manifest is rendered whole, into a buffer sized once and backed
  // by large pages where the system has them.
  std::string buffer;
  buffer.reserve(EstimateSourceLength(headers, manifest.components));
  AdviseLargeBuffer(buffer.data(), buffer.capacity());
  const std::string source =
      FactorySourceGenerator(std::move(headers), std::move(manifest.components), std::move(buffer))
          .TakeSource();
  WriteOutputFile(outputPath, source);
}
