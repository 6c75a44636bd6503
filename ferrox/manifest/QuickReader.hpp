#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ferrox/records/ComponentRecords.hpp"

// A quick reader for manifests that are plainly valid: it reads the text
// straight into records, without a JSON document. It never reports an error:
// on anything unusual (an escape, a comment, a number other than a small
// plain integer, a duplicate key, a failed member check, text after the
// root, ...) it gives nothing, and the document path decides, with its
// messages. Whenever it gives records, the document path gives equal ones.
std::optional<std::vector<ComponentSpec>> QuickReadAll(std::string_view text);

// The same in two steps, for a caller that takes the records one at a time
// and never holds them all: the check builds nothing and tells whether the
// text is plainly valid; the read builds each record and hands it on.
struct QuickManifest {
  std::string_view text;  // must stay as it was checked until read
  std::vector<std::uint32_t> listLengths;
  std::size_t componentCount = 0;
};
std::optional<QuickManifest> QuickCheck(std::string_view text);

using ComponentConsumer = std::function<void(ComponentSpec&& component)>;
// Hands each record to each(), in manifest order, to keep or drop.
void QuickRead(const QuickManifest& manifest, const ComponentConsumer& each);
