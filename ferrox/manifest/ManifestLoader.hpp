#pragma once

#include <json/value.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "ferrox/manifest/ComponentRecords.hpp"
#include "ferrox/manifest/ManifestParser.hpp"

// The reader settings every manifest is parsed with.
Json::Value ManifestReaderSettings();

// The whole document; raises with the reader's collected error text.
Json::Value LoadManifestDocument(std::istream& manifest);
Json::Value ParseManifestText(const std::string& text);

std::unique_ptr<ManifestParser> CreateManifestParser(std::uint32_t version);

// Checks "scr" and "version", then lets the version's parser read the rest.
std::vector<ComponentSpec> ParseManifestDocument(const Json::Value& document);

// Opens, loads and parses the manifest at the path; a plainly valid one is
// read without a document, to the same records.
std::vector<ComponentSpec> ReadManifest(const std::string& path);
