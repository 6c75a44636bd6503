#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ferrox/manifest/ComponentRecords.hpp"

// A quick reader for manifests that are plainly valid: it reads the text
// straight into records, without a JSON document. It never reports an error:
// on anything unusual (an escape, a comment, a number other than a small
// plain integer, a duplicate key, a failed member check, text after the
// root, ...) it gives nothing, and the document path decides, with its
// messages. Whenever it gives records, the document path gives equal ones.
std::optional<std::vector<ComponentSpec>> ScanValidManifest(std::string_view text);
