#pragma once

#include <string>

// Writes text to path in one piece, byte for byte. On a failure after the
// open, a regular file is removed so no truncated source looks up to date.
void WriteOutputFile(const std::string& path, const std::string& text);
