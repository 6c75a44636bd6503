/*
 * Pins how FindOptionValue and CollectValues read a command line held as a vector of strings. The
 * first turns an option's name into the index of the argument after it; the second, given a start
 * index, gathers values from there. Both are called directly, and their failures are checked by
 * exception type as well as message.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ferrox/driver/OptionLookup.hpp"
#include "support/ExpectThrowMessage.hpp"

namespace {

using Args = std::vector<std::string>;

TEST(OptionLookupTest, FindsTheValueAfterTheFirstOccurrence) {
  const struct {
    Args args;
    const char* option;
    // Index of the value, not of the option: in the second case the option stands at 2 and 4, and
    // the answer is 3.
    std::size_t position;
  } cases[] = {
      {{"ferrox", "--manifest", "m.json"}, "--manifest", 2},
      {{"ferrox", "x", "--out-file", "/abs/gen.cpp", "--out-file", "other"}, "--out-file", 3},
      {{"ferrox", "--manifest", "a b.json"}, "--manifest", 2},
      {{"ferrox", "--manifest", "./m"}, "--manifest", 2},
      {{"ferrox", "--manifest", "C:m"}, "--manifest", 2},
      // The program name is searched too, like any argument.
      {{"--manifest", "m.json"}, "--manifest", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.position, FindOptionValue(c.args, c.option)) << c.option;
  }
}

TEST(OptionLookupTest, RejectsMissingOrUnacceptableValues) {
  const std::string kDash = " cannot be an option i.e. it cannot start with -";
  const struct {
    Args args;
    std::string message;
  } cases[] = {
      {{}, "Cannot find option --manifest"},
      {{"ferrox"}, "Cannot find option --manifest"},
      {{"ferrox", "--Manifest", "m"}, "Cannot find option --manifest"},
      {{"ferrox", "--manifest=m.json"}, "Cannot find option --manifest"},
      {{"ferrox", "-manifest", "m"}, "Cannot find option --manifest"},
      {{"ferrox", "m", "--manifest"}, "No argument provided for option --manifest"},
      {{"ferrox", "--manifest", "-o.cpp"}, "The argument --manifest" + kDash},
      {{"ferrox", "--manifest", "-"}, "The argument --manifest" + kDash},
      {{"ferrox", "--manifest", "--out-file", "x"}, "The argument --manifest" + kDash},
  };
  for (const auto& c : cases) {
    EXPECT_THROW_MSG(FindOptionValue(c.args, "--manifest"), std::runtime_error, c.message);
  }
  // An empty value is reported as std::out_of_range, which is no std::runtime_error, so a handler
  // for the errors above would let it through.
  EXPECT_THROW_MSG(FindOptionValue({"ferrox", "--manifest", ""}, "--manifest"), std::out_of_range,
                   "invalid string position");
}

TEST(OptionLookupTest, CollectsValuesUpToTheEndOrTheFirstDash) {
  const Args args = {"ferrox", "--include-headers", "a.h", "b.h", "-x", "c.h"};
  // Starts at index 2 and stops at -x, index 4, so c.h is not reached.
  EXPECT_EQ((Args{"a.h", "b.h"}), CollectValues(args, 2));
  EXPECT_EQ((Args{"c.h"}), CollectValues(args, 5));
  EXPECT_EQ((Args{"a.h", "a.h"}), CollectValues({"--include-headers", "a.h", "a.h"}, 1));
  // A start equal to args.size() gives an empty list, not an error.
  EXPECT_EQ((Args{}), CollectValues(args, 6));
  EXPECT_THROW_MSG(CollectValues({"--include-headers", "a.h", "", "b.h"}, 1), std::out_of_range,
                   "invalid string position");
}

}  // namespace
