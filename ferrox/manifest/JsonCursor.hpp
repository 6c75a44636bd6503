#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ferrox/platform/ByteScan.hpp"

// The plain JSON the quick reader takes, read from text held in memory.
// Every read returns false for "not sure", never raising, and leaves the
// cursor where it stopped; whatever it is not sure of (an escape, a
// comment, a number other than a small plain integer, a duplicate key,
// nesting too deep, ...) the document reader judges, with its messages.
namespace quick_read {

// Far below the document reader's stack limit, so no input is deep enough
// to fail there and pass here.
constexpr int kMaxDepth = 64;
// The document reader refuses keys and strings near this length.
constexpr std::size_t kMaxStringLength = std::size_t{1} << 30;

// The keys of one object read so far, so that none comes twice. Each of
// the manifest's own words has a bit; any other key is kept as a hash,
// and a hash seen twice makes the reader unsure, which for two different
// keys costs only the document path's time.
class KeySet {
 public:
  // Other keys one object may hold; an object with more is left to the
  // document reader.
  static constexpr std::size_t kMaxOtherKeys = 32;

  // False when the word's key came before.
  bool AddWord(std::uint32_t bit) {
    if ((words & bit) != 0) return false;
    words |= bit;
    return true;
  }
  // False when the key, or one of its hash, came before, or when the
  // object holds more other keys than are kept.
  bool AddOther(std::string_view key) {
    if (count == kMaxOtherKeys) return false;
    // FNV-1a.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    for (std::size_t i = 0; i < count; ++i) {
      if (others[i] == hash) return false;
    }
    others[count++] = hash;
    return true;
  }

 private:
  std::uint32_t words = 0;
  std::size_t count = 0;
  std::array<std::uint64_t, kMaxOtherKeys> others;  // the first count are set
};

class JsonCursor {
 public:
  JsonCursor(const char* begin, const char* end) : p(begin), last(end) {}

  const char* Position() const { return p; }
  const char* End() const { return last; }

  void SkipSpace() { p = byte_scan::SkipWhitespace(p, last); }
  // The next byte after whitespace is c.
  bool At(char c) {
    SkipSpace();
    return p != last && *p == c;
  }
  // The same, and passes it.
  bool Take(char c) {
    if (!At(c)) return false;
    ++p;
    return true;
  }
  // A byte follows, after whitespace, within the text at hand.
  bool MoreFollows() {
    SkipSpace();
    return p != last;
  }

  bool String(std::string_view* text) {
    if (!Take('"')) return false;
    const char* const start = p;
    p = byte_scan::FindStringStop(p, last);
    // Escapes and raw control bytes are the document reader's to judge.
    if (p == last || *p != '"') return false;
    *text = std::string_view(start, static_cast<std::size_t>(p - start));
    ++p;
    return text->size() < kMaxStringLength;
  }
  bool NonEmptyString(std::string_view* text) { return String(text) && !text->empty(); }

  bool Word(std::string_view word) {
    SkipSpace();
    if (static_cast<std::size_t>(last - p) < word.size() ||
        std::memcmp(p, word.data(), word.size()) != 0) {
      return false;
    }
    p += word.size();
    return true;
  }
  bool Null() { return Word("null"); }
  bool Boolean(bool* value) {
    *value = At('t');
    return Word(*value ? "true" : "false");
  }

  // A plain integer of up to nine digits: no fraction, exponent, leading
  // zero or "-0".
  bool Integer(std::string_view* digits) {
    SkipSpace();
    const char* const start = p;
    if (p != last && *p == '-') ++p;
    const char* const first = p;
    while (p != last && *p >= '0' && *p <= '9') ++p;
    const auto count = static_cast<std::size_t>(p - first);
    if (count == 0 || count > 9 || (*first == '0' && (count > 1 || first != start))) return false;
    *digits = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
  }

  // Any value, checked and passed over; depth is the value's own.
  bool SkipValue(int depth) {
    if (!MoreFollows()) return false;
    std::string_view ignored;
    switch (*p) {
      case '{':
        return Object(depth, [&](std::string_view key, KeySet& keys) {
          return keys.AddOther(key) && SkipValue(depth + 1);
        });
      case '[':
        return depth <= kMaxDepth && List('[', ']', [&] { return SkipValue(depth + 1); });
      case '"':
        return String(&ignored);
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Null();
      default:
        return Integer(&ignored);
    }
  }

  // An object at that depth: member(key, keys) reads each member's value
  // after its colon, and refuses a key that keys has seen.
  template <typename Member>
  bool Object(int depth, Member member) {
    if (depth > kMaxDepth) return false;
    KeySet keys;
    return List('{', '}', [&] {
      std::string_view key;
      if (!String(&key)) return false;
      // Most keys are followed by their colon at once.
      if (p != last && *p == ':') {
        ++p;
      } else if (!Take(':')) {
        return false;
      }
      return member(key, keys);
    });
  }

  // An array with at least one element, element() reading each.
  template <typename Element>
  bool NonEmptyArray(Element element) {
    std::size_t length = 0;
    const bool read = List('[', ']', [&] {
      ++length;
      return element();
    });
    return read && length != 0;
  }

 private:
  // open, items, close, with commas between and none trailing.
  template <typename Item>
  bool List(char open, char close, Item item) {
    if (!Take(open)) return false;
    if (Take(close)) return true;
    for (;;) {
      if (!item()) return false;
      if (Take(close)) return true;
      if (!Take(',')) return false;
    }
  }

  const char* p;
  const char* last;
};

}  // namespace quick_read
