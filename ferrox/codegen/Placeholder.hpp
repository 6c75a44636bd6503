#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A placeholder is "{", an index in plain decimal (no sign, no leading
// zero), and "}". Nothing escapes it; any other brace is plain text.

// Replaces every "{index}" in text by value. The search resumes behind each
// inserted value, so a value is never scanned again.
void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value);

// The same, for the part of text from position from on; what stands before
// it is not searched.
void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value,
                        std::string::size_type from);

// The template with its "{0}" filled.
std::string FillTemplate(std::string templateText, std::string value);

// Appends the template to out with each "{i}" filled by the i-th value.
// Only the template is scanned, never a value, so with one value this
// appends FillTemplate(templateText, value). The templates are ferrox's
// own: a placeholder without a value is a fault of the caller's
// (std::logic_error), never text to keep.
void AppendFilled(std::string& out, std::string_view templateText,
                  std::initializer_list<std::string_view> values);
