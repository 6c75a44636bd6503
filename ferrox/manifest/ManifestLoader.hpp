#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ferrox/manifest/ManifestFile.hpp"
#include "ferrox/manifest/ManifestParser.hpp"
#include "ferrox/records/ComponentRecords.hpp"

// The reader settings every manifest is parsed with.
Json::Value ManifestReaderSettings();

// The whole document; raises with the reader's collected error text.
Json::Value LoadManifestDocument(std::string_view text);

std::unique_ptr<ManifestParser> CreateManifestParser(std::uint32_t version);

// Checks "scr" and "version", then lets the version's parser read the rest.
std::vector<ComponentSpec> ParseManifestDocument(const Json::Value& document);

// What the document path read: the records, and the document they were read
// from, for the holder to keep until it is done with the rest. Freed while
// a large block lives, the document's many small blocks are all merged by
// the allocator when that block is freed, which cost a large manifest a
// fifth of its time.
struct ManifestDocument {
  Json::Value document;
  std::vector<ComponentSpec> components;
};

// The document path: the manifest's whole text, its document and its
// records, or the manifest's message.
ManifestDocument ReadManifestDocument(ManifestFile& manifest);
