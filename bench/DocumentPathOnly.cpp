// ferrox with every manifest read through the JsonCpp document, as before
// the quick reader: what the fallback is measured against.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/OptionLookup.hpp"
#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv, argv + argc);
  SystemFileSystem files;
  try {
    const std::string manifestPath = args[FindOptionValue(args, "--manifest")];
    const std::string outputPath = args[FindOptionValue(args, "--out-file")];
    // For "--include-headers a.h b.h --out-file x" this gives a.h and b.h, stopping at the dash.
    const std::vector<std::string> headers =
        CollectValues(args, FindOptionValue(args, "--include-headers"));
    ManifestFile manifest(manifestPath, files);
    OutputFile output(outputPath, files);
    const ManifestDocument document = ReadManifestDocument(manifest);
    // The lambda holds output by reference, and the generator calls it only once a megabyte has
    // gathered, or at Finish.
    FactorySourceGenerator generator(headers,
                                     [&output](std::string_view piece) { output.Write(piece); });
    for (const ComponentSpec& component : document.components) generator.Add(component);
    // Hands over what is still buffered, the whole text when it is under a megabyte, so it must
    // precede Commit.
    generator.Finish();
    output.Commit();
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    // A missing option ends here too; POSIX shells see -1 as 255.
    return -1;
  }
  return 0;
}
