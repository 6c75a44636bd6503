#pragma once

#include <json/value.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/manifest/ComponentRecords.hpp"
#include "ferrox/manifest/ManifestParser.hpp"

// The reader settings every manifest is parsed with.
Json::Value ManifestReaderSettings();

// The whole document; raises with the reader's collected error text.
Json::Value LoadManifestDocument(std::istream& manifest);
Json::Value ParseManifestText(std::string_view text);

std::unique_ptr<ManifestParser> CreateManifestParser(std::uint32_t version);

// Checks "scr" and "version", then lets the version's parser read the rest.
std::vector<ComponentSpec> ParseManifestDocument(const Json::Value& document);

// The records of a manifest, and which reader gave them.
struct ManifestRecords {
  std::vector<ComponentSpec> components;
  // Read by the quick reader, without a document; the records are the same.
  bool plainlyValid = false;
};

// Opens, loads and parses the manifest at the path; a plainly valid one is
// read without a document, to the same records.
ManifestRecords ReadManifest(const std::string& path);
