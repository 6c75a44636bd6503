// ferrox with every manifest read through the JsonCpp document, as before
// the quick reader: what the fallback is measured against.
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/OptionLookup.hpp"
#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv, argv + argc);
  try {
    // FindOptionValue raises instead of returning a position outside args, so the indexing needs
    // no check of its own.
    const std::string manifestPath = args[FindOptionValue(args, "--manifest")];
    const std::string outputPath = args[FindOptionValue(args, "--out-file")];
    std::vector<std::string> headers =
        CollectValues(args, FindOptionValue(args, "--include-headers"));
    // Declared outside the block because the specs must outlive it. The stream and the JSON
    // document are destroyed at its end, so their memory is not held while the source is
    // generated.
    std::vector<ComponentSpec> components;
    {
      std::ifstream manifest(manifestPath, std::ios::binary);
      const Json::Value document = LoadManifestDocument(manifest);
      components = ParseManifestDocument(document);
    }
    // TakeSource needs an rvalue; called on this temporary it moves the text out instead of
    // copying it.
    const std::string source =
        FactorySourceGenerator(std::move(headers), std::move(components)).TakeSource();
    WriteOutputFile(outputPath, source);
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    return -1;
  }
  return 0;
}
