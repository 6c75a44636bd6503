#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/manifest/ManifestParser.hpp"
#include "ferrox/manifest/QuickReader.hpp"
#include "ferrox/platform/Platform.hpp"
#include "ferrox/records/ComponentRecords.hpp"

// The reader settings every manifest is parsed with.
Json::Value ManifestReaderSettings();

// The whole document; raises with the reader's collected error text.
Json::Value LoadManifestDocument(std::istream& manifest);
Json::Value ParseManifestText(std::string_view text);

std::unique_ptr<ManifestParser> CreateManifestParser(std::uint32_t version);

// Checks "scr" and "version", then lets the version's parser read the rest.
std::vector<ComponentSpec> ParseManifestDocument(const Json::Value& document);

// A manifest read from its file and checked, in one of two forms.
struct ManifestRead {
  // The file's text, while quick refers to it.
  std::unique_ptr<FileContent> content;
  // Plainly valid: its records are still to be built, one at a time, by
  // QuickRead.
  std::optional<QuickManifest> quick;
  // Otherwise the records the document path read, and the document they
  // were read from. It is kept until the holder is done: freed early, its
  // many small blocks make the allocator merge them all at the next large
  // request, the output's buffer, a cost that grows with the manifest.
  std::vector<ComponentSpec> components;
  std::unique_ptr<Json::Value> document;
  // Plainly valid, and its records already handed on, in order.
  bool handedOn = false;
};

// Opens and loads the manifest at the path, and checks it whole: a plainly
// valid one is left for the quick reader, any other is parsed through a
// document to its records, or raises the manifest's message. A large one is
// checked on the lent threads as well as the caller's.
ManifestRead ReadManifest(const std::string& path, const TaskRunner& tasks = {});

// The same on the calling thread alone, reading each byte of the file once:
// the records of a manifest that looks plainly valid go to early as they are
// read, before the rest of it is checked. When it turns out not to be, the
// caller drops what it made of them, and the manifest is read through a
// document as above, to its records or its message.
ManifestRead ReadManifestOnce(const std::string& path, const ComponentConsumer& early);
