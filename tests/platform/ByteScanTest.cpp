#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ferrox/platform/ByteScan.hpp"

namespace {

struct Scan {
  const char* name;
  const char* (*skipWhitespace)(const char*, const char*);
  const char* (*findStringStop)(const char*, const char*);
};

// The plain scan is built everywhere, so it is tested everywhere; the wide
// one where this build has it. Both must give the build's answer.
std::vector<Scan> Scans() {
  std::vector<Scan> scans = {
      {"plain", byte_scan::plain::SkipWhitespace, byte_scan::plain::FindStringStop},
      {"chosen", byte_scan::SkipWhitespace, byte_scan::FindStringStop}};
#ifdef FERROX_SCAN_SSE2
  scans.push_back({"wide", byte_scan::wide::SkipWhitespace, byte_scan::wide::FindStringStop});
#endif
  return scans;
}

// The build's choice is the one it was told to make.
TEST(ByteScanTest, TheBuildScansAsConfigured) {
#ifdef FERROX_PLAIN_SCAN
  EXPECT_EQ(&byte_scan::plain::SkipWhitespace, &byte_scan::SkipWhitespace);
  EXPECT_EQ(&byte_scan::plain::FindStringStop, &byte_scan::FindStringStop);
#elif defined(__SSE2__)
  EXPECT_NE(&byte_scan::plain::SkipWhitespace, &byte_scan::SkipWhitespace);
  EXPECT_NE(&byte_scan::plain::FindStringStop, &byte_scan::FindStringStop);
#endif
}

// A buffer of exactly the text's bytes, so reading past its end is a fault
// the sanitizers see.
std::size_t Offset(const std::string& text, const char* (*scan)(const char*, const char*)) {
  const std::vector<char> buffer(text.begin(), text.end());
  const char* begin = buffer.data();
  return static_cast<std::size_t>(scan(begin, begin + buffer.size()) - begin);
}

TEST(ByteScanTest, EachScanStopsWhereThePlainOneDoes) {
  const struct {
    std::string text;
    std::size_t whitespaceEnd;
    std::size_t stringStop;
  } cases[] = {
      {"", 0, 0},
      {"a", 0, 1},
      {" \n\r\t{", 4, 1},
      {std::string(40, ' ') + "x", 40, 41},
      {std::string(40, ' '), 40, 40},
      {"\n" + std::string(16, ' ') + "\"k\"", 17, 0},
      {"abcdefghijklmnopqrstu\"", 0, 21},
      {"abcdefghijklmnopqrstu\\", 0, 21},
      {"abcdefghijklmnop\x1f", 0, 16},
      {std::string("abcdefghijklmnopqr\0", 19), 0, 18},
      {"\x7f\x80\xff\xe2\x82\xac" + std::string(20, 'z'), 0, 26},
      {"\f\v", 0, 0},
  };
  for (const Scan& scan : Scans()) {
    for (const auto& c : cases) {
      EXPECT_EQ(c.whitespaceEnd, Offset(c.text, scan.skipWhitespace)) << scan.name << " " << c.text;
      EXPECT_EQ(c.stringStop, Offset(c.text, scan.findStringStop)) << scan.name << " " << c.text;
    }
  }
}

// Every length a block loop can meet, with the stop at every place (or
// none), each byte that stops it, and each whitespace byte before it.
TEST(ByteScanTest, EveryLengthAndStopPlaceAgreesWithThePlainScan) {
  for (const Scan& scan : Scans()) {
    for (std::size_t length = 0; length <= 50; ++length) {
      for (std::size_t stop = 0; stop <= length; ++stop) {
        for (const char fill : {' ', '\n', '\r', '\t'}) {
          std::string spaces(length, fill);
          if (stop < length) spaces[stop] = 'x';
          EXPECT_EQ(Offset(spaces, byte_scan::plain::SkipWhitespace),
                    Offset(spaces, scan.skipWhitespace))
              << scan.name << " length " << length << " stop " << stop;
        }
        for (const char end : {'"', '\\', '\0', '\n', '\x1f'}) {
          std::string text(length, 'a');
          if (stop < length) text[stop] = end;
          EXPECT_EQ(Offset(text, byte_scan::plain::FindStringStop),
                    Offset(text, scan.findStringStop))
              << scan.name << " length " << length << " stop " << stop;
        }
      }
    }
  }
}

}  // namespace
