/*
 * Rewrites placeholders inside a string in place, in one pass from left to right.
 */
#include "ferrox/codegen/Placeholder.hpp"

void ReplacePlaceholder(std::string& text, std::uint64_t index, std::string_view value) {
  ReplacePlaceholder(text, index, value, 0);
}

void ReplacePlaceholder(std::string& text, std::uint64_t index, std::string_view value,
                        std::string::size_type from) {
  using placeholder::FindPlaceholder;
  for (placeholder::Found found = FindPlaceholder(text, from); found.position != std::string::npos;
       found = FindPlaceholder(text, from)) {
    if (found.index == index) {
      text.replace(found.position, found.length, value);
      // Counts the value's length, not the placeholder's: filling "{0}" at 4 with "abcde" resumes
      // at 9.
      from = found.position + value.size();
    } else {
      // Another index stays in the text, to be filled by a later call.
      from = found.position + found.length;
    }
  }
}

std::string FillTemplate(std::string templateText, std::string value) {
  ReplacePlaceholder(templateText, 0, value);
  return templateText;
}
