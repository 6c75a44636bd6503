#include "ferrox/driver/RunSequence.hpp"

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

  std::vector<ComponentSpec> components = ReadManifest(manifestPath);
  // The output file is opened only once the whole text exists.
  const std::string source =
      FactorySourceGenerator(std::move(headers), std::move(components)).TakeSource();
  WriteOutputFile(outputPath, source);
}
