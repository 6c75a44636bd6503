#pragma once

#include <string>
#include <vector>

#include "ferrox/driver/ThreadGrant.hpp"

// One whole run, from the argument list (program name first) to the written
// output file, on the threads the environment grants it (none by default).
// Raises with the finished message on the first failure.
void RunGenerator(const std::vector<std::string>& args, const RunEnvironment& environment = {});
