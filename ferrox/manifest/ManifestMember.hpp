#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// One manifest member, fetched by name and checked. Absent and null count as
// the same; the choice form falls back to its first choice.
class ManifestMember {
 public:
  // name must outlive the member; callers pass string literals.
  ManifestMember(const Json::Value& parent, const char* name, Json::ValueType expected);

  template <std::size_t N>
  ManifestMember(const Json::Value& parent, const char* name,
                 const std::array<const char*, N>& choices)
      : ManifestMember(parent, name, choices.data(), N) {}

  // May point at its own default value.
  ManifestMember(const ManifestMember&) = delete;
  ManifestMember& operator=(const ManifestMember&) = delete;

  const Json::Value& Value() const { return *value; }
  std::string AsString() const;
  void CheckType(Json::ValueType expected) const;

 private:
  ManifestMember(const Json::Value& parent, const char* name, const char* const* choices,
                 std::size_t count);

  const char* name;
  // Points into the parent document, so checking a large array copies nothing.
  const Json::Value* value;
  std::optional<Json::Value> defaultChoice;  // only a defaulted choice holds one
};
