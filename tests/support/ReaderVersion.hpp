#pragma once

// Where a test's expectation is the JSON reader's own verdict or text, it
// depends on the JsonCpp that ferrox links; everything ferrox decides itself
// must not. FERROX_TEST_JSONCPP_VERSION is that JsonCpp's version, as
// 0xMMmmpp, from the package the build found.
#include <string>

constexpr unsigned long kLinkedJsonCpp = FERROX_TEST_JSONCPP_VERSION;

// What a newer reader reads differently from 1.9.5's, by the first version
// that does.
constexpr unsigned long kHugeNumbersReadAsInfinity = 0x010906;  // 1e400: no error
constexpr unsigned long kCommentIsNoComma = 0x010906;           // 1 /* c */ "b"
constexpr unsigned long kControlCharactersRefused = 0x010907;   // a raw tab in a string

// The expectation for the linked reader: before up to the version that
// changed it, from that version on from_then.
inline std::string ByReader(unsigned long changed_in, const std::string& before,
                            const std::string& from_then) {
  return kLinkedJsonCpp >= changed_in ? from_then : before;
}
