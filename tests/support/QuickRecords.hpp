#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/manifest/QuickReader.hpp"

// A text held whole, given to a reader at most chunk bytes a read, as a
// pipe gives it.
class TextGiven final : public quick_read::TextSource {
 public:
  explicit TextGiven(std::string_view whole, std::size_t most = std::string_view::npos)
      : text(whole), chunk(most) {}
  std::size_t Read(char* into, std::size_t size) override {
    const std::size_t count = std::min({size, chunk, text.size() - at});
    std::memcpy(into, text.data() + at, count);
    at += count;
    return count;
  }

 private:
  std::string_view text;
  std::size_t chunk;
  std::size_t at = 0;
};

// The quick reader's records, or none when it is not sure; read through a
// window starting at room bytes, the text given chunk bytes at a time.
inline std::optional<std::vector<ComponentSpec>> QuickRecords(
    std::string_view text, std::size_t room = kQuickWindowRoom,
    std::size_t chunk = std::string_view::npos) {
  TextGiven given(text, chunk);
  std::vector<ComponentSpec> records;
  if (!QuickReadManifest(
          given, [&](const ComponentSpec& c) { records.push_back(c); }, room)) {
    return std::nullopt;
  }
  return records;
}
