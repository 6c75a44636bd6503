// Manifest bytes -> document -> records -> generated text: the document
// path every manifest the quick reader leaves takes, whole. (FuzzQuickRead
// holds the quick path to it.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.hpp"
#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "ferrox/manifest/ManifestLoader.hpp"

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
  const std::string prologue = FactorySourceGenerator({"a.h"}, {}).GetSource();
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
  std::istringstream manifest(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<ComponentSpec> components;
  try {
    const Json::Value document = LoadManifestDocument(manifest);
    components = ParseManifestDocument(document);
  } catch (const std::exception& error) {
    CheckFailure(error.what());
    return 0;
  }
  Require(!components.empty(), "accepted a manifest without components", "");
  const std::string source = FactorySourceGenerator({"a.h"}, components).GetSource();
  CheckSource(components, source);
  return 0;
}
