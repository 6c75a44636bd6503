#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

// A placeholder is "{", an index in plain decimal (no sign, no leading
// zero), and "}". Nothing escapes it; any other brace is plain text.

namespace placeholder {

struct Found {
  std::size_t position;  // npos when there is none
  std::size_t length;
  std::uint64_t index;
};

// The first placeholder that begins at or after from.
constexpr Found FindPlaceholder(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t open = text.find('{', from); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    std::size_t at = open + 1;
    std::uint64_t index = 0;
    bool overflow = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      const auto digit = static_cast<std::uint64_t>(text[at] - '0');
      // Only a twentieth digit can pass the largest index.
      if (at - open > 19) overflow = overflow || index > (kMax - digit) / 10;
      index = index * 10 + digit;
      ++at;
    }
    const std::size_t digits = at - open - 1;
    const bool leadingZero = digits > 1 && text[open + 1] == '0';
    if (digits > 0 && !leadingZero && !overflow && at < text.size() && text[at] == '}') {
      return {open, digits + 2, index};
    }
  }
  return {std::string_view::npos, 0, 0};
}

}  // namespace placeholder

// A template taken apart where it is defined (at compile time for a
// constexpr one): the literal text before each placeholder, the index that
// placeholder names, and the text after the last, so a fill only appends.
class Template {
 public:
  static constexpr std::size_t kMaxSlots = 8;

  // Not explicit: a fixed text is written as the string it is.
  constexpr Template(std::string_view text) {  // NOLINT(google-explicit-constructor)
    std::size_t from = 0;
    for (placeholder::Found found = placeholder::FindPlaceholder(text, 0);
         found.position != std::string_view::npos;
         found = placeholder::FindPlaceholder(text, from)) {
      if (count == kMaxSlots) throw std::logic_error("a template of ferrox's has too many slots");
      literals[count] = text.substr(from, found.position - from);
      slots[count++] = found.index;
      from = found.position + found.length;
    }
    literals[count] = text.substr(from);
  }
  constexpr Template(const char* text)  // NOLINT(google-explicit-constructor)
      : Template(std::string_view(text)) {}

  std::array<std::string_view, kMaxSlots + 1> literals{};
  std::array<std::uint64_t, kMaxSlots> slots{};
  std::size_t count = 0;
};

// Replaces every "{index}" in text by value. The search resumes behind each
// inserted value, so a value is never scanned again.
void ReplacePlaceholder(std::string& text, std::uint64_t index, std::string_view value);

// The same, for the part of text from position from on; what stands before
// it is not searched.
void ReplacePlaceholder(std::string& text, std::uint64_t index, std::string_view value,
                        std::string::size_type from);

// The template with its "{0}" filled.
std::string FillTemplate(std::string templateText, std::string value);

// Appends the template to out, each "{i}" filled by fill(out, i), which
// appends that slot's value: for a value composed as it is written.
template <typename Text, typename Fill>
void AppendFilledBy(Text& out, const Template& pieces, Fill fill) {
  for (std::size_t i = 0; i < pieces.count; ++i) {
    out.append(pieces.literals[i]);
    fill(out, pieces.slots[i]);
  }
  out.append(pieces.literals[pieces.count]);
}

// Appends the template to out with each "{i}" filled by the i-th value.
// Only the template is scanned, never a value, so with one value this
// appends FillTemplate(templateText, value). The templates are ferrox's
// own: a placeholder without a value is a fault of the caller's
// (std::logic_error), never text to keep.
template <typename Text>  // std::string or the like: append(string_view)
void AppendFilled(Text& out, const Template& pieces,
                  std::initializer_list<std::string_view> values) {
  AppendFilledBy(out, pieces, [values](Text& text, std::uint64_t slot) {
    if (slot >= values.size()) {
      throw std::logic_error("a template of ferrox's has no value for {" + std::to_string(slot) +
                             "}");
    }
    text.append(values.begin()[slot]);
  });
}
