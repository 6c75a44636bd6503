// NUL-separated arguments -> option lookup and header walk, as ferrox runs them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "FuzzCheck.hpp"
#include "ferrox/driver/OptionLookup.hpp"

namespace {

// Lays the input out like argv, program name first. The tail after the last NUL is kept even when
// empty: the bytes of "a" and a NUL give "ferrox", "a" and "", while empty input gives "ferrox"
// alone.
std::vector<std::string> SplitArguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = {"ferrox"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) args.push_back(current);
  return args;
}

bool AcceptableValue(const std::string& value) { return !value.empty() && value[0] != '-'; }

void CheckLookup(const std::vector<std::string>& args, const std::string& option,
                 std::size_t position) {
  // Must come first, as the checks below index args with position and position - 1.
  Require(position >= 1 && position < args.size(), "position out of range", option);
  Require(args[position - 1] == option, "not after the option", option);
  // The search stops just before the option itself, so its end iterator means no earlier match:
  // for position 3 it covers args[0] and args[1].
  Require(std::find(args.begin(), args.begin() + static_cast<long>(position) - 1, option) ==
              args.begin() + static_cast<long>(position) - 1,
          "not the first occurrence", option);
  Require(AcceptableValue(args[position]), "unacceptable value returned", args[position]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = SplitArguments(data, size);
  try {
    for (const char* option : {"--manifest", "--out-file"}) {
      // A throwing lookup skips everything after it, so the header walk runs only once both of
      // these options have values.
      CheckLookup(args, option, FindOptionValue(args, option));
    }
    const std::size_t first = FindOptionValue(args, "--include-headers");
    CheckLookup(args, "--include-headers", first);
    const std::vector<std::string> headers = CollectValues(args, first);
    Require(!headers.empty(), "no headers", "");
    const std::size_t end = first + headers.size();
    Require(std::equal(headers.begin(), headers.end(), args.begin() + static_cast<long>(first)),
            "headers are not the arguments that follow", "");
    for (const std::string& header : headers)
      Require(AcceptableValue(header), "bad header", header);
    // With first 6 and two headers, end is 8: either there are 8 arguments, or args[8] is no
    // acceptable value. The size test guards the indexing.
    Require(end == args.size() || args[end].empty() || args[end][0] == '-', "walk stopped early",
            "");
  } catch (const std::exception& error) {
    // Refusing the arguments is a valid outcome if the message is one non-empty line. Require
    // aborts instead of throwing, so this handler can't swallow a broken invariant.
    const std::string message = error.what();
    Require(!message.empty() && message.find('\n') == std::string::npos, "message", message);
  }
  return 0;
}
