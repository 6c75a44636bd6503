#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrox/records/ComponentRecords.hpp"

// A quick reader for manifests that are plainly valid: it reads the text
// straight into records, without a JSON document. It never reports an error:
// on anything unusual (an escape, a comment, a number other than a small
// plain integer, a duplicate key, a failed member check, text after the
// root, ...) it gives nothing, and the document path decides, with its
// messages. Whenever it gives records, the document path gives equal ones.

// Copies size bytes of the text at offset into a buffer: how many, fewer
// only at its end or on a failure.
using TextCopier = std::function<std::size_t(std::size_t offset, char* into, std::size_t size)>;

// Threads a caller lends for work beside its own: at most how many, and how
// to start a task on one (false when none took it). A task never throws.
struct TaskRunner {
  std::size_t threads = 0;
  std::function<bool(std::function<void()>)> start;
};

// How a check shares out its work. A large text is streamed: its components
// are copied, a window at a time, into small buffers, and of the text itself
// only what lies outside the components list is read; and it is checked in
// segments, a few per thread, each from a guess at where a component starts.
// A guess is used only where the walk from the text's start arrives at it,
// so any guess, any number of segments and any window give the same answer
// as one walk.
struct QuickSplit {
  // Text per piece of the components list handed back; the pieces are what
  // writers can work on at once.
  static constexpr std::size_t kListPieceSize = std::size_t{32} << 10;
  // A window's start: it grows for a component that does not fit in it.
  static constexpr std::size_t kWindowSize = std::size_t{64} << 10;
  // Smaller texts are read whole and walked where they lie, in one
  // segment: for a larger one, fresh memory to hold it costs more on some
  // virtual machines than copying it a window at a time (a 700 KB text
  // took a quarter longer to generate from).
  static constexpr std::size_t kStreamedSize = std::size_t{64} << 10;
  // Less text than this is not worth a segment.
  static constexpr std::size_t kSegmentSize = std::size_t{1} << 20;
  static constexpr std::size_t kSegmentsPerThread = 4;

  std::size_t segments = 1;  // of a streamed check
  std::size_t pieceSize = kListPieceSize;
  std::size_t windowSize = kWindowSize;
  TextCopier copy;  // streamed when set
  // Where the segments after the first are read; without it, or where no
  // thread has begun one, the walk reads it when it comes to it.
  TaskRunner tasks;
};
// The split a text of that size is worth, with the lent threads as well as
// the caller's, streamed through copy.
QuickSplit QuickSplitFor(std::size_t textSize, const TaskRunner& tasks, TextCopier copy);

std::optional<std::vector<ComponentSpec>> QuickReadAll(std::string_view text,
                                                       const QuickSplit& split = {});

// The same in two steps, for a caller that takes the records one at a time
// and never holds them all: the check builds nothing and tells whether the
// text is plainly valid; the read walks it again and hands on each record as
// views of the text, copying no name.
struct QuickManifest {
  std::string_view text;  // must stay as it was checked until read
  std::size_t componentCount = 0;
  // The components list in order, cut between components: each piece holds
  // whole components and the commas between them, and reads on its own.
  std::vector<std::string_view> pieces;
  TextCopier copy;  // how pieces are read, when streamed
};
std::optional<QuickManifest> QuickCheck(std::string_view text, const QuickSplit& split = {});

// Gets each record in manifest order; the views, and the record itself,
// last until it returns.
using ComponentConsumer = std::function<void(const ComponentView& component)>;
// What one reader of pieces, one after another, keeps the room of: a
// streamed piece's copy, and the record it fills for each component.
struct QuickScratch {
  std::string text;
  ComponentView record;
};
// One piece of a checked manifest.
void QuickReadPiece(const QuickManifest& manifest, std::size_t index, QuickScratch& scratch,
                    const ComponentConsumer& each);
// Every piece, in order.
void QuickRead(const QuickManifest& manifest, const ComponentConsumer& each);

// Checks and reads in one walk, for a caller on one thread, so that each
// byte of the text is read once: each record is handed on as soon as it is
// read, before the rest of the text is seen, and only the answer says
// whether the text was plainly valid. On false, for "not sure", the caller
// drops what it made of the records it got. Streamed as the split says; its
// segments and tasks are not used.
bool QuickReadOnce(std::string_view text, const QuickSplit& split, const ComponentConsumer& each);
