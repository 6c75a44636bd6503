#pragma once

#include <string>
#include <vector>

#include "ferrox/platform/Platform.hpp"

// One whole run, from the argument list (program name first) to the written
// output file. Raises with the finished message on the first failure.
void RunGenerator(const std::vector<std::string>& args, FileSystem& files);
