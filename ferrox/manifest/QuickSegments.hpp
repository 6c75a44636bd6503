#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ferrox/manifest/QuickReader.hpp"

namespace quick_read {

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

// The runs of a streamed check's components list: the list cut into
// segments, each but the first read from a guess at its start on a lent
// thread, or by the walk when it comes to one that no thread has begun.
// A guess's run is used only where the walk arrives at its start.
class QuickSegments {
 public:
  // Reads the run from the first component at or after from, up to the
  // first at or after limit; stop says the answer is no longer wanted.
  using RunReader = std::function<ComponentRun(std::size_t from, std::size_t limit,
                                               const std::atomic<bool>& stop)>;

  // count segments of a text of size bytes, all but the first started on
  // the tasks' threads where they take them.
  QuickSegments(std::size_t size, std::size_t count, const TaskRunner& tasks, RunReader reader);
  // Stops the threads still reading and waits for them: they read this.
  // No thread starts a segment after this.
  ~QuickSegments();
  QuickSegments(const QuickSegments&) = delete;
  QuickSegments& operator=(const QuickSegments&) = delete;

  // For the walk at offset at of the list: the run a segment read from
  // there, or null and the offset up to which the walk reads on its own
  // (where the next segment's run starts, or the text's end).
  struct Next {
    const ComponentRun* run = nullptr;
    std::size_t limit = 0;
  };
  Next At(std::size_t at);

 private:
  // Reads the last segment that none has begun; false when none is left.
  bool ClaimLast();
  // Tells the segments' threads to stop, and waits for those begun.
  void StopAll();

  std::size_t size;
  RunReader read;
  std::atomic<bool> stop{false};
  std::vector<Segment> segments;
  std::size_t next = 0;  // the first segment not yet taken or passed
  std::size_t back = 0;  // the segments from here on are begun
};

}  // namespace quick_read
