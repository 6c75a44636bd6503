#include "ferrox/codegen/Placeholder.hpp"

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

struct Placeholder {
  std::size_t position;
  std::size_t length;
  std::uint64_t index;
};

// The first placeholder that begins at or after from, if any (position npos
// when there is none).
Placeholder FindPlaceholder(std::string_view text, std::size_t from) {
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

}  // namespace

void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value) {
  ReplacePlaceholder(text, index, value, 0);
}

void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value,
                        std::string::size_type from) {
  for (Placeholder found = FindPlaceholder(text, from); found.position != std::string::npos;
       found = FindPlaceholder(text, from)) {
    if (found.index == index) {
      text.replace(found.position, found.length, value);
      from = found.position + value.size();
    } else {
      from = found.position + found.length;
    }
  }
}

std::string FillTemplate(std::string templateText, std::string value) {
  ReplacePlaceholder(templateText, 0, value);
  return templateText;
}

void AppendFilled(std::string& out, std::string_view templateText,
                  std::initializer_list<std::string_view> values) {
  std::size_t from = 0;
  for (Placeholder found = FindPlaceholder(templateText, 0); found.position != std::string::npos;
       found = FindPlaceholder(templateText, from)) {
    const std::size_t end = found.position + found.length;
    if (found.index >= values.size()) {
      throw std::logic_error("a template of ferrox's has no value for {" +
                             std::to_string(found.index) + "}");
    }
    out.append(templateText.substr(from, found.position - from));
    out.append(values.begin()[found.index]);
    from = end;
  }
  out.append(templateText.substr(from));
}
