#include "ferrox/manifest/QuickReader.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ferrox/platform/ByteScan.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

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

// A run of components: from its first, up to the first one at or after a
// limit, or to the list's end. Offsets are the text's.
struct ComponentRun {
  std::optional<std::size_t> start;  // none found from a guess
  // Where the next component starts, or, when the run ends the list, just
  // after its last component.
  std::size_t stop = 0;
  bool last = false;
  bool read = false;  // every component and comma of the run
  std::size_t count = 0;
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
};

// A segment's run: from a guess at or after its start, the run that begins
// at the first text there that reads as a component. It is read once, by
// whichever comes to it first: a worker's thread, or the walk when no
// thread has begun it.
struct SegmentTask {
  std::atomic<bool> claimed{false};
  std::packaged_task<ComponentRun()> read;

  // False when another has it.
  bool Claim() {
    if (claimed.exchange(true)) return false;
    read();
    return true;
  }
};

struct Segment {
  Segment(std::size_t guess, std::shared_ptr<SegmentTask> reading)
      : from(guess), task(std::move(reading)), run(task->read.get_future()) {}

  std::size_t from;
  std::shared_ptr<SegmentTask> task;
  std::future<ComponentRun> run;
  bool done = false;
  ComponentRun found;
};

// A run's part of the text, copied into a buffer it reuses: the run touches
// only that buffer, never the text's own pages.
class Window {
 public:
  Window(const TextCopier& copier, std::size_t text, std::size_t size)
      : copy(copier), textSize(text), room(size) {}

  // Makes the buffer start at offset, keeping what it holds from there on.
  bool Load(std::size_t offset) {
    const bool inside = offset >= base && offset < base + length;
    const std::size_t kept = inside ? base + length - offset : 0;
    if (buffer.size() < room) buffer.resize(room);
    if (inside) std::memmove(buffer.data(), buffer.data() + (offset - base), kept);
    base = offset;
    length = std::min(room, textSize - offset);
    return kept >= length ||
           copy(offset + kept, buffer.data() + kept, length - kept) == length - kept;
  }
  // Twice the room, from the next Load on.
  void Grow() { room *= 2; }

  const char* begin() const { return buffer.data(); }
  const char* end() const { return buffer.data() + length; }
  std::size_t Base() const { return base; }
  std::size_t Room() const { return room; }
  bool ReachesTextEnd() const { return base + length == textSize; }

 private:
  const TextCopier& copy;
  std::size_t textSize;
  std::size_t room;
  std::vector<char> buffer;
  std::size_t base = 0;
  std::size_t length = 0;
};

// One walk over the text. Every member returns false for "not sure", never
// raising. The check walks the whole text, counting the components and
// cutting their list into pieces; the read walks one piece, filling one
// record of views per component, in place, and handing it on. Over text
// held since the check passed it, the read leaves out the checks that find
// nothing to read (duplicate keys, the choices' words); over a piece copied
// from the file again, which another process may have changed since, it
// checks too. Each walk is built on its own (kChecking, kFilling), so none
// carries steps it does not need.
//
// A streamed check reads each component through a Window, in runs, some on
// threads of their own from guesses; the walk itself reads only what lies
// outside the components list.
template <bool kChecking, bool kFilling = !kChecking>
class QuickReader {
 public:
  QuickReader(const char* begin, const char* finish) : p(begin), first(begin), end(finish) {}

  // A check; with a copier, streamed and in segments.
  bool Manifest(const QuickSplit& split, std::vector<Segment>& guesses, PieceCutter& cutter,
                std::size_t* componentCount) {
    plan = &split;
    segments = &guesses;
    back = guesses.size();
    pieces = &cutter;
    count = componentCount;
    bool haveScr = false;
    const bool read = Object(0, [&](std::string_view key) {
      if (!Is(key, kScr)) return Value(1);
      haveScr = true;
      return Scr();
    });
    SkipSpace();
    return read && haveScr && p == end;
  }

  // A run through window from the component at from, or, when guessing,
  // the first text at or after from that reads as one; up to the first
  // component at or after limit. stop tells it that its answer is no
  // longer wanted.
  ComponentRun Run(Window& through, std::size_t from, bool guess, std::size_t limit,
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
      cutter.Add(begin, Offset(p));
      ++run.count;
    }
  }

  // Fills record for each component in turn, keeping its lists' room.
  bool Piece(ComponentView& record, const ComponentConsumer& each) {
    for (;;) {
      Clear(record);
      if (!Component(&record)) return false;
      each(record);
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
      if (Component(nullptr)) return true;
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
      if (Component(nullptr)) return true;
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

  static void Clear(ComponentView& record) {
    record.implementationClass = {};
    record.injectReferences = true;
    record.scope = {};
    record.interfaces.clear();
    record.references.clear();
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
    std::vector<Segment>& list = *segments;
    std::size_t limit = static_cast<std::size_t>(end - first);
    while (next < list.size()) {
      Segment& segment = list[next];
      if (at < segment.from) {
        limit = segment.from;
        break;
      }
      if (!segment.done) {
        // While a thread reads this one, the walk reads the last that none
        // has begun, rather than wait.
        if (!segment.task->Claim()) {
          while (segment.run.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
                 ClaimLast()) {
          }
        }
        segment.found = segment.run.get();
        segment.done = true;
      }
      if (segment.found.start && *segment.found.start > at) {
        limit = *segment.found.start;
        break;
      }
      ++next;
      if (segment.found.start == at) return Take(segment.found);
    }
    Window own(plan->copy, static_cast<std::size_t>(end - first), plan->windowSize);
    const std::atomic<bool> never{false};
    QuickReader<true> reader(first, end);
    return Take(reader.Run(own, at, false, limit, plan->pieceSize, never));
  }

  // Reads the last segment that none has begun; false when none is left.
  bool ClaimLast() {
    std::vector<Segment>& list = *segments;
    while (back > next + 1) {
      if (list[--back].task->Claim()) return true;
    }
    return false;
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

  // member(key) reads the value of each member; keys must be distinct.
  template <typename Member>
  bool Object(int depth, Member member) {
    if (depth > kMaxDepth) return false;
    // Only the first count are ever read, so none is set up in advance.
    struct Key {
      const char* data;
      std::size_t size;
    };
    Key keys[kMaxKeys];
    std::size_t count = 0;
    // A bit per key length, modulo 64: a key whose bit is clear has no
    // earlier key to compare with, and most keys of an object differ in
    // length.
    std::uint64_t lengths = 0;
    return List('{', '}', [&] {
      std::string_view key;
      if (!String(&key) || count == kMaxKeys) return false;
      if constexpr (kChecking) {
        const std::uint64_t bit = std::uint64_t{1} << (key.size() % 64);
        for (std::size_t i = 0; (lengths & bit) != 0 && i < count; ++i) {
          if (keys[i].size == key.size() &&
              std::memcmp(keys[i].data, key.data(), key.size()) == 0) {
            return false;
          }
        }
        lengths |= bit;
        keys[count] = {key.data(), key.size()};
      }
      ++count;
      if (!At(':')) return false;
      ++p;
      return member(key);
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
        std::string_view(p, word.size()) != word) {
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
        return Object(depth + 1, [&](std::string_view) { return Value(depth + 1); });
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
      if (*value == choice) return true;
    }
    for (const std::string_view choice : choices) {
      if (MatchesIgnoringCase(*value, choice)) return true;
    }
    return false;
  }

  bool Scr() {
    bool haveVersion = false;
    bool haveComponents = false;
    const bool read = Object(1, [&](std::string_view key) {
      if (Is(key, kVersion)) {
        std::string_view version;
        haveVersion = true;
        return Integer(&version) && version == "1"sv;
      }
      if (!Is(key, kComponents)) return Value(2);
      haveComponents = true;
      if (plan->copy) return StreamedList();
      return NonEmptyArray([&] {
        SkipSpace();
        const std::size_t begin = Offset(p);
        if (!Component(nullptr)) return false;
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
    const bool read = Object(2, [&](std::string_view key) {
      if (Is(key, kImplementationClass)) {
        std::string_view name;
        haveClass = true;
        if (!NonEmptyString(&name)) return false;
        if constexpr (kFilling) record->implementationClass = name;
        return true;
      }
      if (Is(key, kInjectReferences)) {
        bool inject = true;
        if (!Boolean(&inject)) return false;
        if constexpr (kFilling) record->injectReferences = inject;
        return true;
      }
      if (Is(key, kService)) return Service(record);
      if (Is(key, kReferences)) {
        return References(kFilling ? &record->references : nullptr);
      }
      return Value(3);
    });
    return read && haveClass;
  }

  bool Service(ComponentView* record) {
    std::string_view scope = kScopeWords[0];
    bool haveInterfaces = false;
    const bool read = Object(3, [&](std::string_view key) {
      if (Is(key, kScope)) return Choice(kScopeWords, &scope);
      if (!Is(key, kInterfaces)) return Value(4);
      haveInterfaces = true;
      return NonEmptyArray([&] {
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
    const bool read = Object(4, [&](std::string_view key) {
      if (Is(key, kName)) return NonEmptyString(&name);
      if (Is(key, kInterface)) return NonEmptyString(&interfaceName);
      if (Is(key, kCardinality)) return Choice(kCardinalityWords, &cardinality);
      if (Is(key, kPolicy)) return Choice(kPolicyWords, &policy);
      if (Is(key, kPolicyOption)) return Choice(kPolicyOptionWords, &policyOption);
      if (Is(key, kTarget)) return NonEmptyString(&target);
      return Value(5);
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
  Window* window = nullptr;
  // A component's start, left by the steps that read one.
  const char* last = nullptr;
  const QuickSplit* plan = nullptr;
  std::vector<Segment>* segments = nullptr;
  std::size_t next = 0;    // the first segment not yet taken or passed
  std::size_t back = 0;    // the segments from here on are begun
  bool listEnded = false;  // by the run taken last
  PieceCutter* pieces = nullptr;
  std::size_t* count = nullptr;
};

}  // namespace

QuickSplit QuickSplitFor(std::size_t textSize, const TaskRunner& tasks, TextCopier copy) {
  QuickSplit split;
  if (textSize < QuickSplit::kStreamedSize || !copy) return split;
  split.copy = std::move(copy);
  // More segments than threads: those that start late, or find more work in
  // theirs, take fewer, and the walk reads one itself when none has begun it.
  if (tasks.threads == 0 || !tasks.start) return split;
  split.tasks = tasks;
  const std::size_t threads = tasks.threads + 1;
  split.segments = std::max<std::size_t>(
      1, std::min(threads * QuickSplit::kSegmentsPerThread, textSize / QuickSplit::kSegmentSize));
  return split;
}

std::optional<QuickManifest> QuickCheck(std::string_view text, const QuickSplit& split) {
  const char* const begin = text.data();
  const std::size_t size = text.size();
  std::atomic<bool> stop{false};
  std::vector<Segment> segments;
  // Stops the threads still reading when the walk is done with them, and
  // waits for them: they read the text and this frame. No thread starts a
  // segment after this.
  struct StopGuard {
    std::atomic<bool>& stop;
    std::vector<Segment>& segments;
    ~StopGuard() {
      stop = true;
      for (Segment& segment : segments) {
        if (segment.task->claimed.exchange(true) && segment.run.valid()) segment.run.wait();
      }
    }
  } guard{stop, segments};
  const std::size_t count = split.copy ? std::max<std::size_t>(1, split.segments) : 1;
  segments.reserve(count - 1);
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t from = size / count * i;
    const std::size_t limit = i + 1 < count ? size / count * (i + 1) : size;
    auto task = std::make_shared<SegmentTask>();
    task->read = std::packaged_task<ComponentRun()>([&split, &stop, begin, size, from, limit] {
      Window window(split.copy, size, split.windowSize);
      return QuickReader<true>(begin, begin + size)
          .Run(window, from, true, limit, split.pieceSize, stop);
    });
    segments.emplace_back(from, task);
    // Without a thread, the walk reads it when it comes to it.
    if (split.tasks.start) split.tasks.start([task] { task->Claim(); });
  }
  PieceCutter cutter(split.pieceSize);
  QuickManifest manifest;
  manifest.text = text;
  manifest.copy = split.copy;
  if (!QuickReader<true>(begin, begin + size)
           .Manifest(split, segments, cutter, &manifest.componentCount)) {
    return std::nullopt;
  }
  manifest.pieces.reserve(cutter.pieces.size());
  for (const auto& [offset, length] : cutter.pieces)
    manifest.pieces.push_back(text.substr(offset, length));
  return manifest;
}

void QuickReadPiece(const QuickManifest& manifest, std::size_t index, QuickScratch& scratch,
                    const ComponentConsumer& each) {
  std::string_view piece = manifest.pieces[index];
  if (!manifest.copy) {
    // The same steps over the same text as the check, which it passed.
    if (!QuickReader<false>(piece.data(), piece.data() + piece.size())
             .Piece(scratch.record, each)) {
      throw std::logic_error("the quick reader's walks disagree");
    }
    return;
  }
  // Copied again, like every component the check read, and checked again:
  // a file changed since then is not read as it was.
  if (scratch.text.size() < piece.size()) scratch.text.resize(piece.size());
  const std::size_t offset = static_cast<std::size_t>(piece.data() - manifest.text.data());
  if (manifest.copy(offset, scratch.text.data(), piece.size()) != piece.size() ||
      !QuickReader<true, true>(scratch.text.data(), scratch.text.data() + piece.size())
           .Piece(scratch.record, each)) {
    throw std::runtime_error("Failed to read manifest file");
  }
}

void QuickRead(const QuickManifest& manifest, const ComponentConsumer& each) {
  QuickScratch scratch;
  for (std::size_t i = 0; i < manifest.pieces.size(); ++i) {
    QuickReadPiece(manifest, i, scratch, each);
  }
}

std::optional<std::vector<ComponentSpec>> QuickReadAll(std::string_view text,
                                                       const QuickSplit& split) {
  // Checking first and building after keeps a manifest that turns out
  // unusual near its end from paying for records it then throws away.
  const std::optional<QuickManifest> manifest = QuickCheck(text, split);
  if (!manifest) return std::nullopt;
  std::vector<ComponentSpec> components;
  components.reserve(manifest->componentCount);
  QuickRead(*manifest,
            [&](const ComponentView& component) { components.push_back(CopyOf(component)); });
  return components;
}
