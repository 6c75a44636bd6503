// Manifest bytes -> a whole run on a file system in memory, where ferrox's main enters ->
// the output file: a failure is one message and leaves no output; a
// success writes the text of the manifest's records, as the document path
// reads them. (FuzzQuickRead compares the two readers record for record.)

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "FuzzCheck.hpp"
#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/driver/RunSequence.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"
#include "support/FakeFileSystem.hpp"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// A message is one line, except the reader's collected text and the choice
// message, which quotes the manifest's own value.
void CheckFailure(const std::string& message) {
  Require(!message.empty(), "empty message", message);
  if (message.find('\n') == std::string::npos) return;
  Require(StartsWith(message, "* Line ") || StartsWith(message, "Invalid value '"),
          "multi-line message", message);
}

bool AnyNameHolds(const std::vector<ComponentSpec>& components, const std::string& word) {
  for (const ComponentSpec& component : components) {
    if (component.implementationClass.find(word) != std::string::npos) return true;
    for (const std::string& name : component.service.interfaces) {
      if (name.find(word) != std::string::npos) return true;
    }
    for (const ReferenceSpec& reference : component.references) {
      if (reference.name.find(word) != std::string::npos ||
          reference.interfaceName.find(word) != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

void CheckSource(const std::vector<ComponentSpec>& components, const std::string& source) {
  const std::string prologue =
      FactorySourceGenerator({"a.h"}, std::vector<ComponentSpec>{}).GetSource();
  Require(StartsWith(source, prologue), "text does not begin with the prologue", source);
  const std::size_t expected = components.size();
  const std::size_t created = Count(source, "NewInstance_");
  const std::size_t deleted = Count(source, "DeleteInstance_");
  // "::" turns into "_" in identifiers, so look for the bare word.
  if (AnyNameHolds(components, "Instance")) {
    Require(created >= expected && deleted >= expected, "factory missing", source);
  } else {
    Require(created == expected && deleted == expected, "factory count", source);
  }
  Require(expected == 0 || source.compare(source.size() - 3, 3, "}\n\n") == 0, "ending", source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FakeFileSystem files;
  files.Put("m.json", text);
  try {
    RunGenerator(
        {"ferrox", "--manifest", "m.json", "--out-file", "gen.cpp", "--include-headers", "a.h"},
        files);
  } catch (const std::exception& error) {
    CheckFailure(error.what());
    Require(files.entries.count("gen.cpp") == 0, "a failed run left an output file", error.what());
    return 0;
  }
  Require(files.Others({"m.json", "gen.cpp"}).empty(), "a run left a file beside its output", "");
  std::vector<ComponentSpec> components;
  try {
    components = ParseManifestDocument(LoadManifestDocument(text));
  } catch (const std::exception& error) {
    Require(false, "ferrox wrote what the document path rejects", error.what() + ("\n" + text));
  }
  Require(!components.empty(), "accepted a manifest without components", "");
  CheckSource(components, files.entries.at("gen.cpp").bytes);
  return 0;
}
