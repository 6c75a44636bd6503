#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// The members of one manifest value, for looking up several by name: an
// object of a few members is walked once, and each lookup compares names
// instead of searching JsonCpp's map. Anything else is looked up through
// JsonCpp itself, so a value that is not an object raises JsonCpp's own
// error at the first lookup, as JsonCpp's const subscript does.
class Members {
 public:
  // Not explicit: a single lookup may pass the value itself.
  Members(const Json::Value& value);  // NOLINT(google-explicit-constructor)
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  // The member's value (a null one too), or nullptr when it is absent.
  const Json::Value* Find(const char* name) const;

 private:
  static constexpr std::size_t kMaxIndexed = 16;
  struct Entry {
    const char* name;
    std::size_t length;
    const Json::Value* value;
  };

  const Json::Value& value;
  bool indexed = false;
  std::size_t count = 0;
  std::array<Entry, kMaxIndexed> entries;  // the first count are set
};

// One manifest member, fetched by name and checked. Absent and null count as
// the same; the choice form falls back to its first choice.
class ManifestMember {
 public:
  // name must outlive the member; callers pass string literals.
  ManifestMember(const Members& parent, const char* name, Json::ValueType expected);

  template <std::size_t N>
  ManifestMember(const Members& parent, const char* name, const std::array<const char*, N>& choices)
      : ManifestMember(parent, name, choices.data(), N) {}

  // May point at its own default value.
  ManifestMember(const ManifestMember&) = delete;
  ManifestMember& operator=(const ManifestMember&) = delete;

  const Json::Value& Value() const { return *value; }
  std::string AsString() const;
  void CheckType(Json::ValueType expected) const;

 private:
  ManifestMember(const Members& parent, const char* name, const char* const* choices,
                 std::size_t count);

  const char* name;
  // Points into the parent document, so checking a large array copies nothing.
  const Json::Value* value;
  std::optional<Json::Value> defaultChoice;  // only a defaulted choice holds one
};
