#pragma once

#include <cstddef>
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
// text is plainly valid; the read walks it again and hands on each record as
// views of the text, copying no name.
struct QuickManifest {
  std::string_view text;  // must stay as it was checked until read
  std::size_t componentCount = 0;
};
std::optional<QuickManifest> QuickCheck(std::string_view text);

// Gets each record in manifest order; the views, and the record itself,
// last until it returns.
using ComponentConsumer = std::function<void(const ComponentView& component)>;
void QuickRead(const QuickManifest& manifest, const ComponentConsumer& each);
