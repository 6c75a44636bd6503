#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Position of the value after the first occurrence of option in args
// (program name first). Raises when the option or its value is unacceptable.
std::size_t FindOptionValue(const std::vector<std::string>& args, const std::string& option);

// The values of the option whose first value is at position first: every
// argument up to the end or up to the first one beginning with "-".
std::vector<std::string> CollectValues(const std::vector<std::string>& args, std::size_t first);
