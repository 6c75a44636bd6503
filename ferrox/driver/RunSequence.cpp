#include "ferrox/driver/RunSequence.hpp"

#include <string_view>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/OptionLookup.hpp"
#include "ferrox/driver/OutputFileWriter.hpp"
#include "ferrox/manifest/ManifestFile.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"
#include "ferrox/manifest/QuickReader.hpp"

void RunGenerator(const std::vector<std::string>& args, FileSystem& files) {
  // Every option is looked up before the manifest is touched.
  const std::string manifestPath = args[FindOptionValue(args, "--manifest")];
  const std::string outputPath = args[FindOptionValue(args, "--out-file")];
  const std::vector<std::string> headers =
      CollectValues(args, FindOptionValue(args, "--include-headers"));

  ManifestFile manifest(manifestPath, files);
  // The text is rendered as the manifest is read, so neither is held whole.
  // The output takes a temporary beside it only when the first megabyte of
  // text is handed on, or at the commit, and replaces the old file only
  // then; nothing it does raises before the manifest's own message.
  OutputFile output(outputPath, files);
  const auto write = [&output](std::string_view piece) { output.Write(piece); };
  {
    FactorySourceGenerator generator(headers, write);
    if (QuickReadManifest(manifest,
                          [&](const ComponentSpec& component) { generator.Add(component); })) {
      generator.Finish();
      output.Commit();
      return;
    }
  }
  // Not plainly valid: the document path decides, with its messages. Its
  // document is released last.
  const ManifestDocument document = ReadManifestDocument(manifest);
  output.Restart();
  FactorySourceGenerator generator(headers, write);
  for (const ComponentSpec& component : document.components) generator.Add(component);
  generator.Finish();
  output.Commit();
}
