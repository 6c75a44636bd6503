#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ferrox/manifest/JsonCursor.hpp"
#include "ferrox/records/ComponentRecords.hpp"

namespace quick_read {

// A bit for each of the manifest's own keys, for KeySet::AddWord.
enum ManifestKey : std::uint32_t {
  kScrKey = 1u << 0,
  kVersionKey = 1u << 1,
  kComponentsKey = 1u << 2,
  kImplementationClassKey = 1u << 3,
  kInjectReferencesKey = 1u << 4,
  kServiceKey = 1u << 5,
  kScopeKey = 1u << 6,
  kInterfacesKey = 1u << 7,
  kReferencesKey = 1u << 8,
  kNameKey = 1u << 9,
  kInterfaceKey = 1u << 10,
  kCardinalityKey = 1u << 11,
  kPolicyKey = 1u << 12,
  kPolicyOptionKey = 1u << 13,
  kTargetKey = 1u << 14,
};

// A key against one of the manifest's words: the word's length is known
// here, so the comparison is a few instructions, not a call.
template <std::size_t N>
bool KeyIs(std::string_view key, const char (&word)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}

// Reads the component object at the cursor, checking it as the document
// path would, into record, from scratch but keeping the room its texts and
// lists have. False when not sure; record may then hold part of it.
bool ReadComponent(JsonCursor& cursor, ComponentSpec& record);

}  // namespace quick_read
