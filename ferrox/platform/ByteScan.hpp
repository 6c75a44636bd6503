#pragma once

// The two byte searches the quick reader spends its time in, written once
// plainly and once 16 bytes at a time where the processor has SSE2 (every
// x86-64). The build picks one (FERROX_PLAIN_SCAN forces the plain one);
// both give the same answer for every input, and neither reads a byte at or
// past end.

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && !defined(FERROX_PLAIN_SCAN)
#define FERROX_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace byte_scan {

// Space, tab, line feed or carriage return: one test of a bit in a word.
constexpr bool IsWhitespace(char c) {
  constexpr unsigned long long kWhitespace =
      (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r');
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && ((kWhitespace >> byte) & 1) != 0;
}

namespace plain {

// The first byte at or after p that is not JSON whitespace, or end.
inline const char* SkipWhitespace(const char* p, const char* end) {
  while (p != end && IsWhitespace(*p)) ++p;
  return p;
}

// The first byte at or after p that a plain string cannot hold as it
// stands: a quote, a backslash or a control byte; or end.
inline const char* FindStringStop(const char* p, const char* end) {
  for (; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) return p;
  }
  return p;
}

}  // namespace plain

#ifdef FERROX_SCAN_SSE2
namespace wide {

constexpr long kWidth = 16;

inline const char* FirstSet(const char* p, int mask) {
  return p + __builtin_ctz(static_cast<unsigned>(mask));
}

inline const char* SkipWhitespaceBlocks(const char* p, const char* end) {
  for (; end - p >= kWidth; p += kWidth) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                                                    _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(block, _mm_set1_epi8('\t'))));
    const int other = ~_mm_movemask_epi8(space) & 0xFFFF;
    if (other != 0) return FirstSet(p, other);
  }
  return plain::SkipWhitespace(p, end);
}

// Most runs are none or a single space, as after a colon: those never load
// a block, and take no call.
inline const char* SkipWhitespace(const char* p, const char* end) {
  if (p == end || !IsWhitespace(*p)) return p;
  if (++p == end || !IsWhitespace(*p)) return p;
  return SkipWhitespaceBlocks(p, end);
}

inline const char* FindStringStop(const char* p, const char* end) {
  for (; end - p >= kWidth; p += kWidth) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is below 0x20 exactly when min(byte, 0x1F) is the byte.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')),
                                                   _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))),
                                      control);
    const int found = _mm_movemask_epi8(stop);
    if (found != 0) return FirstSet(p, found);
  }
  return plain::FindStringStop(p, end);
}

}  // namespace wide
using wide::FindStringStop;
using wide::SkipWhitespace;
#else
using plain::FindStringStop;
using plain::SkipWhitespace;
#endif

}  // namespace byte_scan
