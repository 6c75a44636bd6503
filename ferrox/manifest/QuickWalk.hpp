#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ferrox/manifest/QuickReader.hpp"
#include "ferrox/manifest/QuickSegments.hpp"
#include "ferrox/manifest/TextWindow.hpp"
#include "ferrox/platform/ByteScan.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

// The quick reader's walk over manifest text: the JSON it takes, the checks
// it makes and the records it fills, over text held whole or streamed
// through windows in runs.
namespace quick_read {

// Far below the document reader's stack limit, so no input is deep enough
// to fail there and pass here.
constexpr int kMaxDepth = 64;
// Keys per object checked for duplicates; an object with more is left to the
// document reader.
constexpr std::size_t kMaxKeys = 32;
// The document reader refuses keys and strings near this length.
constexpr std::size_t kMaxStringLength = std::size_t{1} << 30;

using std::string_view_literals::operator""sv;
using namespace manifest;

// A key against one of the manifest's words: the word's length is known
// here, so the comparison is a few instructions, not a call.
template <std::size_t N>
bool Is(std::string_view key, const char (&word)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}
// The same for a word known only at run time: the view's own == is a call.
inline bool Same(std::string_view text, std::string_view word) {
  return text.size() == word.size() && std::memcmp(text.data(), word.data(), word.size()) == 0;
}

template <std::size_t N>
constexpr std::array<std::string_view, N> Views(const std::array<const char*, N>& words) {
  std::array<std::string_view, N> views{};
  for (std::size_t i = 0; i < N; ++i) views[i] = words[i];
  return views;
}
constexpr auto kScopeWords = Views(kScopes);
constexpr auto kCardinalityWords = Views(kCardinalities);
constexpr auto kPolicyWords = Views(kPolicies);
constexpr auto kPolicyOptionWords = Views(kPolicyOptions);

// Where a list of components is cut into pieces, by offsets in the text:
// after the component that brings the piece to its size, and where a run of
// components ends.
class PieceCutter {
 public:
  explicit PieceCutter(std::size_t size) : pieceSize(size) {}

  void Add(std::size_t begin, std::size_t end) {
    if (!open) first = begin;
    open = true;
    last = end;
    if (last - first >= pieceSize) Close();
  }
  void Close() {
    if (open) pieces.emplace_back(first, last - first);
    open = false;
  }
  // Pieces cut elsewhere, next in the list.
  void Take(const std::vector<std::pair<std::size_t, std::size_t>>& more) {
    Close();
    pieces.insert(pieces.end(), more.begin(), more.end());
  }

  std::vector<std::pair<std::size_t, std::size_t>> pieces;  // offset, size

 private:
  std::size_t pieceSize;
  bool open = false;
  std::size_t first = 0;
  std::size_t last = 0;
};

// One walk over the text. Every member returns false for "not sure", never
// raising. The check walks the whole text, counting the components and
// cutting their list into pieces; the read walks one piece, filling one
// record of views per component, in place, and handing it on. Over text
// held since the check passed it, the read leaves out the checks that find
// nothing to read (duplicate keys, the choices' words); over a piece copied
// from the file again, which another process may have changed since, it
// checks too. A walk that both checks and fills may also take the whole
// text, handing on each record as it goes. Each walk is built on its own
// (kChecking, kFilling), so none carries steps it does not need.
//
// A streamed check reads each component through a TextWindow, in runs, some on
// threads of their own from guesses; the walk itself reads only what lies
// outside the components list.
template <bool kChecking, bool kFilling = !kChecking>
class QuickWalk {
 public:
  QuickWalk(const char* begin, const char* finish) : p(begin), first(begin), end(finish) {}
  // A walk that fills record with each component read and hands it to each.
  QuickWalk(const char* begin, const char* finish, ComponentView& into,
            const ComponentConsumer& consumer)
      : p(begin), first(begin), end(finish), record(&into), each(&consumer) {}

  // The whole text; with a copier, streamed, and in segments where runs are
  // given.
  bool Manifest(const QuickSplit& split, QuickSegments* runs, PieceCutter& cutter,
                std::size_t* componentCount) {
    plan = &split;
    segments = runs;
    pieces = &cutter;
    count = componentCount;
    bool haveScr = false;
    const bool read = Object(0, [&](std::string_view key, Keys& keys) {
      if (!Is(key, kScr)) return keys.FirstOther(key) && Value(1);
      haveScr = true;
      return keys.First(1) && Scr();
    });
    SkipSpace();
    return read && haveScr && p == end;
  }

  // A run through window from the component at from, or, when guessing,
  // the first text at or after from that reads as one; up to the first
  // component at or after limit. stop tells it that its answer is no
  // longer wanted.
  ComponentRun Run(TextWindow& through, std::size_t from, bool guess, std::size_t limit,
                   std::size_t pieceSize, const std::atomic<bool>& stop) {
    window = &through;
    ComponentRun run;
    PieceCutter cutter(pieceSize);
    if (!Reload(from)) return run;
    if (guess) {
      if (!Guess(limit)) return run;
    } else if (!StreamedComponent()) {
      run.start = from;
      return run;
    }
    HandOn();
    run.start = Offset(last);
    cutter.Add(*run.start, Offset(p));
    run.count = 1;
    // The list's own steps after a component.
    for (;;) {
      const std::size_t after = Offset(p);
      if (!SkipStreamedSpace() || p == end || stop.load(std::memory_order_relaxed)) return run;
      const bool last = *p == ']';
      bool ended = last;
      if (!last) {
        if (*p != ',') return run;
        ++p;
        if (!SkipStreamedSpace()) return run;
        ended = Offset(p) >= limit;
      }
      if (ended) {
        cutter.Close();
        run.pieces = std::move(cutter.pieces);
        run.stop = last ? after : Offset(p);
        run.last = last;
        run.read = true;
        return run;
      }
      const std::size_t begin = Offset(p);
      if (!StreamedComponent()) return run;
      HandOn();
      cutter.Add(begin, Offset(p));
      ++run.count;
    }
  }

  // Fills the record for each component of a piece in turn, keeping its
  // lists' room.
  bool Piece() {
    for (;;) {
      if (!ReadComponent()) return false;
      HandOn();
      SkipSpace();
      if (p == end) return true;
      if (*p != ',') return false;
      ++p;
    }
  }

 private:
  std::size_t Offset(const char* at) const {
    return (window != nullptr ? window->Base() : 0) + static_cast<std::size_t>(at - first);
  }

  // The window from offset on, and the walk at its start.
  bool Reload(std::size_t offset) {
    if (!window->Load(offset)) return false;
    p = first = window->begin();
    end = window->end();
    return true;
  }

  // At least an eighth of a window of text ahead, or the rest of it. A
  // reload moves what is left to the buffer's start: kept short, that copy
  // stays a small part of the text's.
  bool Ahead() {
    if (static_cast<std::size_t>(end - p) >= window->Room() / 8 || window->ReachesTextEnd()) {
      return true;
    }
    return Reload(Offset(p));
  }

  bool SkipStreamedSpace() {
    for (;;) {
      SkipSpace();
      if (p != end || window->ReachesTextEnd()) return true;
      if (!Reload(Offset(p))) return false;
    }
  }

  // The component at p, in a window grown until it holds the whole of it.
  // A failure near the window's end may be its end's doing; one further
  // in is the text's. last is left at the component's start.
  bool StreamedComponent() {
    const std::size_t at = Offset(p);
    for (;;) {
      if (!Ahead()) return false;
      last = p;
      if (ReadComponent()) return true;
      constexpr std::ptrdiff_t kNearEnd = 64;
      if (window->ReachesTextEnd() || end - p > kNearEnd) return false;
      window->Grow();
      if (!Reload(at)) return false;
    }
  }

  // Finds the first text at or after p, before limit, that reads as a
  // component; last is left at its start.
  bool Guess(std::size_t limit) {
    for (;;) {
      const std::size_t left = limit > Offset(p) ? limit - Offset(p) : 0;
      const char* const stopAt = p + std::min(left, static_cast<std::size_t>(end - p));
      const char* const guess = NextComponentGuess(p, stopAt);
      if (guess == nullptr) {
        if (stopAt != end || window->ReachesTextEnd() || !Reload(Offset(stopAt))) return false;
        continue;
      }
      p = guess;
      if (!Ahead()) return false;
      last = p;
      if (ReadComponent()) return true;
      p = last + 1;
    }
  }

  // The first '{' at or after from and before limit that follows a comma,
  // as every component after the list's first does; null when none.
  const char* NextComponentGuess(const char* from, const char* limit) const {
    for (const char* brace = from; brace < limit; ++brace) {
      brace = static_cast<const char*>(
          std::memchr(brace, '{', static_cast<std::size_t>(limit - brace)));
      if (brace == nullptr) return nullptr;
      const char* before = brace;
      while (before != first && IsSpace(before[-1])) --before;
      if (before != first && before[-1] == ',') return brace;
    }
    return nullptr;
  }

  static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  // The component at p, into the record where the walk fills one, from
  // the start: a failed read may have filled some of it.
  bool ReadComponent() {
    if constexpr (!kFilling) {
      return Component(nullptr);
    } else {
      record->implementationClass = {};
      record->injectReferences = true;
      record->scope = {};
      record->interfaces.clear();
      record->references.clear();
      return Component(record);
    }
  }

  // The record read last, to the consumer, while the text it views is held.
  void HandOn() {
    if constexpr (kFilling) (*each)(*record);
  }

  // The components list of a streamed check, a run at a time. Of the text
  // itself the walk reads only the list's two ends: the runs' copies alone
  // hold what lies between.
  bool StreamedList() {
    if (!At('[')) return false;
    ++p;
    SkipSpace();
    do {
      if (!StreamedRun()) return false;
    } while (!listEnded);
    SkipSpace();
    if (p == end || *p != ']') return false;
    ++p;
    return true;
  }

  // A run of components taken whole, from a segment's thread that found
  // its start here, or else read here, up to the next segment's guess.
  bool StreamedRun() {
    const std::size_t at = Offset(p);
    const std::size_t size = static_cast<std::size_t>(end - first);
    const QuickSegments::Next found =
        segments != nullptr ? segments->At(at) : QuickSegments::Next{nullptr, size};
    if (found.run != nullptr) return Take(*found.run);
    TextWindow own(plan->copy, size, plan->windowSize);
    const std::atomic<bool> never{false};
    QuickWalk reader(first, end);
    reader.record = record;
    reader.each = each;
    return Take(reader.Run(own, at, false, found.limit, plan->pieceSize, never));
  }

  bool Take(const ComponentRun& run) {
    if (!run.read) return false;
    pieces->Take(run.pieces);
    *count += run.count;
    p = first + run.stop;
    listEnded = run.last;
    return true;
  }

  void SkipSpace() { p = byte_scan::SkipWhitespace(p, end); }

  bool At(char c) {
    SkipSpace();
    return p != end && *p == c;
  }

  // A member or element list: open, items, close, with commas between and no
  // trailing comma. item() reads one member or element.
  template <typename Item>
  bool List(char open, char close, Item item) {
    if (!At(open)) return false;
    ++p;
    if (At(close)) {
      ++p;
      return true;
    }
    for (;;) {
      if (!item()) return false;
      SkipSpace();
      if (p == end) return false;
      if (*p == close) {
        ++p;
        return true;
      }
      if (*p != ',') return false;
      ++p;
    }
  }

  // The keys of one object read so far, so that none comes twice: a member
  // whose key is one of the manifest's own words marks it by a bit of its
  // own, and any other key is compared with the others before it.
  class Keys {
   public:
    // False for a key seen before; a walk that does not check takes any.
    bool First(std::uint32_t bit) {
      if constexpr (kChecking) {
        if ((known & bit) != 0) return false;
        known |= bit;
      }
      return true;
    }
    bool FirstOther(std::string_view key) {
      if constexpr (kChecking) {
        const std::uint64_t bit = std::uint64_t{1} << (key.size() % 64);
        for (std::size_t i = 0; (lengths & bit) != 0 && i < count; ++i) {
          if (others[i].size == key.size() &&
              std::memcmp(others[i].data, key.data(), key.size()) == 0) {
            return false;
          }
        }
        lengths |= bit;
        others[count++] = {key.data(), key.size()};
      }
      return true;
    }

   private:
    std::uint32_t known = 0;
    // Only the first count are ever read, so none is set up in advance.
    struct Key {
      const char* data;
      std::size_t size;
    };
    Key others[kMaxKeys];
    std::size_t count = 0;
    // A bit per key length, modulo 64: a key whose bit is clear has no
    // earlier key to compare with, and most keys of an object differ in
    // length.
    std::uint64_t lengths = 0;
  };

  // member(key, keys) reads the value of each member, and refuses a key
  // that keys has seen.
  template <typename Member>
  bool Object(int depth, Member member) {
    if (depth > kMaxDepth) return false;
    Keys keys;
    std::size_t count = 0;
    return List('{', '}', [&] {
      std::string_view key;
      if (!String(&key) || count == kMaxKeys) return false;
      ++count;
      // Most keys are followed by their colon at once.
      if (p == end || *p != ':') {
        if (!At(':')) return false;
      }
      ++p;
      return member(key, keys);
    });
  }

  // element() reads each element; the list must not be empty.
  template <typename Element>
  bool NonEmptyArray(Element element) {
    std::size_t length = 0;
    const bool read = List('[', ']', [&] {
      ++length;
      return element();
    });
    return read && length != 0;
  }

  bool String(std::string_view* text) {
    if (!At('"')) return false;
    const char* start = ++p;
    p = byte_scan::FindStringStop(p, end);
    // Escapes and raw control bytes are the document reader's to judge.
    if (p == end || *p != '"') return false;
    *text = std::string_view(start, static_cast<std::size_t>(p - start));
    ++p;
    return text->size() < kMaxStringLength;
  }

  bool NonEmptyString(std::string_view* text) { return String(text) && !text->empty(); }

  bool Word(std::string_view word) {
    SkipSpace();
    if (static_cast<std::size_t>(end - p) < word.size() ||
        !Same(std::string_view(p, word.size()), word)) {
      return false;
    }
    p += word.size();
    return true;
  }

  bool Boolean(bool* value) {
    *value = At('t');
    return Word(*value ? "true"sv : "false"sv);
  }

  // Plain integers of up to nine digits: no fraction, exponent, leading
  // zero or "-0".
  bool Integer(std::string_view* digits) {
    SkipSpace();
    const char* start = p;
    if (p != end && *p == '-') ++p;
    const char* first = p;
    while (p != end && *p >= '0' && *p <= '9') ++p;
    const std::size_t count = static_cast<std::size_t>(p - first);
    if (count == 0 || count > 9 || (*first == '0' && (count > 1 || first != start))) return false;
    *digits = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
  }

  // Any value, checked and passed over.
  bool Value(int depth) {
    SkipSpace();
    if (p == end) return false;
    std::string_view ignored;
    switch (*p) {
      case '{':
        return Object(depth + 1, [&](std::string_view key, Keys& keys) {
          return keys.FirstOther(key) && Value(depth + 1);
        });
      case '[':
        return depth < kMaxDepth && List('[', ']', [&] { return Value(depth + 1); });
      case '"':
        return String(&ignored);
      case 't':
        return Word("true"sv);
      case 'f':
        return Word("false"sv);
      case 'n':
        return Word("null"sv);
      default:
        return Integer(&ignored);
    }
  }

  // A choice member: null keeps the default, else one of the choices in any
  // letter case, kept as written.
  template <std::size_t N>
  bool Choice(const std::array<std::string_view, N>& choices, std::string_view* value) {
    if (At('n')) return Word("null"sv);
    if (!NonEmptyString(value)) return false;
    if constexpr (!kChecking) return true;
    // Most are written as listed; the exact match is the cheap test.
    for (const std::string_view choice : choices) {
      if (Same(*value, choice)) return true;
    }
    for (const std::string_view choice : choices) {
      if (MatchesIgnoringCase(*value, choice)) return true;
    }
    return false;
  }

  bool Scr() {
    bool haveVersion = false;
    bool haveComponents = false;
    const bool read = Object(1, [&](std::string_view key, Keys& keys) {
      if (Is(key, kVersion)) {
        std::string_view version;
        haveVersion = true;
        return keys.First(1) && Integer(&version) && version == "1"sv;
      }
      if (!Is(key, kComponents)) return keys.FirstOther(key) && Value(2);
      haveComponents = true;
      if (!keys.First(2)) return false;
      if (plan->copy) return StreamedList();
      return NonEmptyArray([&] {
        SkipSpace();
        const std::size_t begin = Offset(p);
        if (!ReadComponent()) return false;
        HandOn();
        pieces->Add(begin, Offset(p));
        ++*count;
        return true;
      });
    });
    pieces->Close();
    return read && haveVersion && haveComponents;
  }

  bool Component(ComponentView* record) {
    bool haveClass = false;
    const bool read = Object(2, [&](std::string_view key, Keys& keys) {
      if (Is(key, kImplementationClass)) {
        std::string_view name;
        haveClass = true;
        if (!keys.First(1) || !NonEmptyString(&name)) return false;
        if constexpr (kFilling) record->implementationClass = name;
        return true;
      }
      if (Is(key, kInjectReferences)) {
        bool inject = true;
        if (!keys.First(2) || !Boolean(&inject)) return false;
        if constexpr (kFilling) record->injectReferences = inject;
        return true;
      }
      if (Is(key, kService)) return keys.First(4) && Service(record);
      if (Is(key, kReferences)) {
        return keys.First(8) && References(kFilling ? &record->references : nullptr);
      }
      return keys.FirstOther(key) && Value(3);
    });
    return read && haveClass;
  }

  bool Service(ComponentView* record) {
    std::string_view scope = kScopeWords[0];
    bool haveInterfaces = false;
    const bool read = Object(3, [&](std::string_view key, Keys& keys) {
      if (Is(key, kScope)) return keys.First(1) && Choice(kScopeWords, &scope);
      if (!Is(key, kInterfaces)) return keys.FirstOther(key) && Value(4);
      haveInterfaces = true;
      return keys.First(2) && NonEmptyArray([&] {
               std::string_view name;
               if (!NonEmptyString(&name)) return false;
               if constexpr (kFilling) record->interfaces.push_back(name);
               return true;
             });
    });
    if (!read || !haveInterfaces) return false;
    if constexpr (kFilling) record->scope = scope;
    return true;
  }

  bool References(std::vector<ReferenceView>* records) {
    return NonEmptyArray([&] { return Reference(kFilling ? &records->emplace_back() : nullptr); });
  }

  bool Reference(ReferenceView* record) {
    std::string_view name, interfaceName, target;
    std::string_view cardinality = kCardinalityWords[0];
    std::string_view policy = kPolicyWords[0];
    std::string_view policyOption = kPolicyOptionWords[0];
    const bool read = Object(4, [&](std::string_view key, Keys& keys) {
      if (Is(key, kName)) return keys.First(1) && NonEmptyString(&name);
      if (Is(key, kInterface)) return keys.First(2) && NonEmptyString(&interfaceName);
      if (Is(key, kCardinality)) return keys.First(4) && Choice(kCardinalityWords, &cardinality);
      if (Is(key, kPolicy)) return keys.First(8) && Choice(kPolicyWords, &policy);
      if (Is(key, kPolicyOption)) {
        return keys.First(16) && Choice(kPolicyOptionWords, &policyOption);
      }
      if (Is(key, kTarget)) return keys.First(32) && NonEmptyString(&target);
      return keys.FirstOther(key) && Value(5);
    });
    if (!read || name.empty() || interfaceName.empty()) return false;
    if constexpr (kFilling) {
      *record = {name, interfaceName, cardinality, policy, policyOption, target};
    }
    return true;
  }

  const char* p;
  const char* first;
  const char* end;
  // The walk's window, in a streamed run; its start is at first.
  TextWindow* window = nullptr;
  // A component's start, left by the steps that read one.
  const char* last = nullptr;
  // Where a filling walk reads each component, and whom it hands it to.
  ComponentView* record = nullptr;
  const ComponentConsumer* each = nullptr;
  const QuickSplit* plan = nullptr;
  QuickSegments* segments = nullptr;
  bool listEnded = false;  // by the run taken last
  PieceCutter* pieces = nullptr;
  std::size_t* count = nullptr;
};

}  // namespace quick_read
