#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>
#include <string>
#include <utility>

// One manifest member, fetched by name and checked. Absent and null count as
// the same; the choice form falls back to its first choice.
class ManifestMember {
 public:
  ManifestMember(const Json::Value& parent, std::string name, Json::ValueType expected);

  template <std::size_t N>
  ManifestMember(const Json::Value& parent, std::string name,
                 const std::array<const char*, N>& choices)
      : ManifestMember(parent, std::move(name), choices.data(), N) {}

  // Holds a pointer to itself for a defaulted choice.
  ManifestMember(const ManifestMember&) = delete;
  ManifestMember& operator=(const ManifestMember&) = delete;

  const Json::Value& Value() const { return *value; }
  std::string AsString() const;
  void CheckType(Json::ValueType expected) const;

 private:
  ManifestMember(const Json::Value& parent, std::string name, const char* const* choices,
                 std::size_t count);

  std::string name;
  std::string errorPrefix;
  // Points into the parent document, so checking a large array copies nothing.
  const Json::Value* value;
  Json::Value defaultChoice;
};
