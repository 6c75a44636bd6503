#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "ferrox/driver/RunSequence.hpp"
#include "ferrox/platform/Platform.hpp"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args = CommandLineArguments(argc, argv);
  SystemFileSystem files;
  try {
    RunGenerator(args, files);
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    return -1;
  }
  return 0;
}
