#include "ferrox/codegen/Placeholder.hpp"

void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value) {
  ReplacePlaceholder(text, index, value, 0);
}

void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value,
                        std::string::size_type from) {
  // std::to_string of an unsigned value is plain decimal whatever the locale.
  std::string placeholder = std::to_string(index);
  placeholder.insert(placeholder.begin(), '{');
  placeholder += '}';
  std::string::size_type position = from;
  while ((position = text.find(placeholder, position)) != std::string::npos) {
    text.replace(position, placeholder.size(), value);
    position += value.size();
  }
}

std::string FillTemplate(std::string templateText, std::string value) {
  ReplacePlaceholder(templateText, 0, value);
  return templateText;
}
