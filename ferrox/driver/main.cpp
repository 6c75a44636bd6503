#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "ferrox/driver/RunSequence.hpp"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv, argv + argc);
  try {
    RunGenerator(args);
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    return -1;
  }
  return 0;
}
