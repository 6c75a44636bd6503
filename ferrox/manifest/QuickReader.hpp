#pragma once

#include <cstddef>
#include <functional>

#include "ferrox/manifest/TextWindow.hpp"
#include "ferrox/records/ComponentRecords.hpp"

// The quick reader: a manifest that is plainly valid read straight into
// records, a window of text at a time, without a JSON document, so that
// each byte of it is read once and the text is never held whole. On
// anything unusual (an escape, a comment, a number other than a small plain
// integer, a duplicate key, a failed member check, text after the root,
// ...) it is not sure, and the document path decides, with its messages;
// wherever it is sure, the document path gives the same records.

// Gets each record in manifest order; the record lasts until it returns.
using ComponentConsumer = std::function<void(const ComponentSpec& component)>;

// Text the window starts with room for: many times a large component, and
// less than the allocator takes straight from the system.
constexpr std::size_t kQuickWindowRoom = std::size_t{64} << 10;

// Reads the manifest from text, handing each record to each as soon as it
// is read, before the rest of the text is seen: true when the whole text
// was plainly valid; on false, for "not sure", the caller drops what it
// made of the records it got. Raises only what text's reads raise.
bool QuickReadManifest(quick_read::TextSource& text, const ComponentConsumer& each,
                       std::size_t windowRoom = kQuickWindowRoom);
