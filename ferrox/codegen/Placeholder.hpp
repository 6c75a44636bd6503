#pragma once

#include <cstdint>
#include <string>

// Replaces every "{index}" in text by value. The search resumes behind each
// inserted value, so a value is never scanned again.
void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value);

// The same, for the part of text from position from on; what stands before
// it is not searched.
void ReplacePlaceholder(std::string& text, std::uint64_t index, const std::string& value,
                        std::string::size_type from);

// The template with its "{0}" filled.
std::string FillTemplate(std::string templateText, std::string value);
