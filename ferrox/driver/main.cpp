/*
 * Runs the generator once with the two variables that may grant it threads, and turns a standard
 * exception into its message on standard error and a failing status.
 */
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ferrox/driver/RunSequence.hpp"
#include "ferrox/platform/Platform.hpp"

namespace {

std::optional<std::string> Variable(const char* name) {
  const char* const value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args = CommandLineArguments(argc, argv);
  try {
    RunGenerator(args, RunEnvironment{Variable("MAKEFLAGS"), Variable("FERROX_THREADS")});
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    // POSIX keeps the low eight bits, so a shell sees 255.
    return -1;
  }
  return 0;
}
