#include "ferrox/manifest/QuickReader.hpp"

#include <string_view>

#include "ferrox/manifest/ComponentReader.hpp"
#include "ferrox/manifest/JsonCursor.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

using namespace quick_read;

// Text a unit asks the window to hold ahead of it: far more than most
// components take.
constexpr std::size_t kAhead = std::size_t{4} << 10;
// A read that stops this close to the end of the text held may have been
// stopped by that end, not by the text.
constexpr std::ptrdiff_t kNearEnd = 64;

// What stands before an item of a list or object: its opening bracket
// before the first, a comma before any other; closed when the closing
// bracket stands there instead.
bool TakeSeparator(JsonCursor& cursor, bool first, char open, char close, bool* closed) {
  if (first) return cursor.Take(open);
  *closed = cursor.Take(close);
  return *closed || cursor.Take(',');
}

// What a member's unit did with its value.
enum class Member { kNotSure, kRead, kNested };

// The walk over the manifest's text in units: the root's and "scr"'s
// members one at a time, the components one at a time. Each unit begins
// with the comma or bracket before it and is read whole from the window,
// with at least one byte after it, so a unit read is never one cut short
// by the window's end.
class ManifestWalk {
 public:
  ManifestWalk(TextSource& text, std::size_t room, const ComponentConsumer& consumer)
      : window(text, room), each(consumer) {}

  bool Manifest() {
    bool haveScr = false;
    const bool read = StreamedObject(
        [&](std::string_view key, KeySet& keys, JsonCursor& cursor) {
          if (KeyIs(key, manifest::kScr)) {
            haveScr = true;
            return keys.AddWord(kScrKey) ? Member::kNested : Member::kNotSure;
          }
          return keys.AddOther(key) && cursor.SkipValue(1) ? Member::kRead : Member::kNotSure;
        },
        [&] { return Scr(); });
    return read && haveScr && OnlySpaceFollows();
  }

 private:
  bool Scr() {
    bool haveVersion = false;
    bool haveComponents = false;
    const bool read = StreamedObject(
        [&](std::string_view key, KeySet& keys, JsonCursor& cursor) {
          if (KeyIs(key, manifest::kVersion)) {
            haveVersion = true;
            std::string_view version;
            return keys.AddWord(kVersionKey) && cursor.Integer(&version) && version == "1"
                       ? Member::kRead
                       : Member::kNotSure;
          }
          if (KeyIs(key, manifest::kComponents)) {
            haveComponents = true;
            return keys.AddWord(kComponentsKey) ? Member::kNested : Member::kNotSure;
          }
          return keys.AddOther(key) && cursor.SkipValue(2) ? Member::kRead : Member::kNotSure;
        },
        [&] { return Components(); });
    return read && haveVersion && haveComponents;
  }

  bool Components() {
    bool first = true;
    for (;;) {
      bool closed = false;
      if (!Unit([&](JsonCursor& cursor) {
            if (!TakeSeparator(cursor, first, '[', ']', &closed)) return false;
            return closed || (ReadComponent(cursor, record) && cursor.MoreFollows());
          })) {
        return false;
      }
      if (closed) return true;
      each(record);
      first = false;
    }
  }

  // An object a member at a time: each member's unit reads its key and,
  // unless it is nested, its value; a nested one's value is read after
  // the unit by nested().
  template <typename ReadMember, typename ReadNested>
  bool StreamedObject(ReadMember readMember, ReadNested nested) {
    KeySet keys;
    bool first = true;
    for (;;) {
      KeySet tried;
      Member member = Member::kNotSure;
      bool closed = false;
      if (!Unit([&](JsonCursor& cursor) {
            // A unit may be read again in a larger window: it starts from
            // the keys as they were before it.
            tried = keys;
            if (!TakeSeparator(cursor, first, '{', '}', &closed)) return false;
            if (closed) return true;
            std::string_view key;
            if (!cursor.String(&key) || !cursor.Take(':')) return false;
            member = readMember(key, tried, cursor);
            return member != Member::kNotSure && cursor.MoreFollows();
          })) {
        return false;
      }
      if (closed) return true;
      keys = tried;
      if (member == Member::kNested && !nested()) return false;
      first = false;
    }
  }

  // Reads the unit at the walk's place with read(cursor), in a window that
  // holds it whole: a read that stops near the end of what the window
  // holds, before the text's end, is made again with twice as much held.
  template <typename Read>
  bool Unit(Read read) {
    std::size_t ahead = kAhead;
    for (;;) {
      window.Hold(at, ahead);
      JsonCursor cursor(window.At(at), window.End());
      if (read(cursor)) {
        at = window.OffsetOf(cursor.Position());
        return true;
      }
      if (window.ReachesTextEnd() || window.End() - cursor.Position() > kNearEnd) return false;
      ahead = 2 * window.HeldFrom(at);
    }
  }

  bool OnlySpaceFollows() {
    for (;;) {
      window.Hold(at, kAhead);
      JsonCursor cursor(window.At(at), window.End());
      cursor.SkipSpace();
      at = window.OffsetOf(cursor.Position());
      if (cursor.Position() != window.End()) return false;
      if (window.ReachesTextEnd()) return true;
    }
  }

  TextWindow window;
  const ComponentConsumer& each;
  std::size_t at = 0;  // the walk's place in the text
  // Filled for each component in turn, keeping the room of its texts.
  ComponentSpec record;
};

}  // namespace

bool QuickReadManifest(TextSource& text, const ComponentConsumer& each, std::size_t windowRoom) {
  return ManifestWalk(text, windowRoom, each).Manifest();
}
