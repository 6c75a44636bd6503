/*
 * Finds options in the argument list by exact match and reads the values behind them.
 * FindOptionValue yields a position that CollectValues can start from: with "--include-headers" at
 * 1, "a.h" at 2, "b.h" at 3 and "--out-file" at 4, it returns 2 and the collected values are "a.h"
 * and "b.h".
 */
#include "ferrox/driver/OptionLookup.hpp"

#include <algorithm>
#include <stdexcept>

namespace {

// Users have always been told this for an empty argument; keep the words
// whatever the standard library would say.
char FirstCharacter(const std::string& argument) {
  if (argument.empty()) throw std::out_of_range("invalid string position");
  return argument.front();
}

}  // namespace

std::size_t FindOptionValue(const std::vector<std::string>& args, const std::string& option) {
  const auto found = std::find(args.begin(), args.end(), option);
  if (found == args.end()) throw std::runtime_error("Cannot find option " + option);
  const auto value = found + 1;
  if (value == args.end()) throw std::runtime_error("No argument provided for option " + option);
  // An empty value raises out_of_range here, not runtime_error.
  if (FirstCharacter(*value) == '-') {
    throw std::runtime_error("The argument " + option +
                             " cannot be an option i.e. it cannot start with -");
  }
  return static_cast<std::size_t>(value - args.begin());
}

std::vector<std::string> CollectValues(const std::vector<std::string>& args, std::size_t first) {
  std::vector<std::string> values;
  for (std::size_t i = first; i < args.size(); ++i) {
    // An empty argument raises here too, instead of ending the list.
    if (FirstCharacter(args[i]) == '-') break;
    values.push_back(args[i]);
  }
  return values;
}
