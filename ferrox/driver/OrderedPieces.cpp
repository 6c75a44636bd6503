#include "ferrox/driver/OrderedPieces.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

namespace {

// Pieces made ahead of the one being taken, per worker: enough that no
// worker waits on a slow take, few enough to keep the text in flight small.
constexpr std::size_t kAheadPerWorker = 2;
// Looks at the next piece before the taker sleeps: a piece is often only
// microseconds away, and on a virtual machine being woken costs more.
constexpr int kTakerLooks = 1 << 15;

struct Slot {
  TextBuffer text;
  std::exception_ptr error;
  std::atomic<bool> made{false};  // text and error are the maker's until set
};

// The makers are tasks on the workers' threads, each making one piece after
// another; the taker is the calling thread. Pieces go round the slots.
class Pipeline {
 public:
  Pipeline(std::size_t pieces, std::size_t makers, const std::function<PieceMaker()>& newMaker)
      : count(pieces), slots(std::min(pieces, makers * kAheadPerWorker)), makerFor(newMaker) {}

  // Stops the makers at their next piece and waits for them.
  ~Pipeline() {
    std::unique_lock<std::mutex> lock(mutex);
    stopped = true;
    freed.notify_all();
    finished.wait(lock, [this] { return running == 0; });
  }

  // How many makers the workers took.
  std::size_t Start(Workers& workers, std::size_t makers) {
    std::size_t started = 0;
    for (; started < makers; ++started) {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        ++running;
      }
      if (!workers.Run([this] { Make(); })) {
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        break;
      }
    }
    return started;
  }

  void TakeAll(const std::function<void(std::size_t, std::string_view)>& take) {
    for (std::size_t index = 0; index < count; ++index) {
      Slot& slot = slots[index % slots.size()];
      for (int look = 0; look < kTakerLooks && !slot.made.load(std::memory_order_acquire);) ++look;
      if (!slot.made.load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> lock(mutex);
        takerWaits = true;
        made.wait(lock, [&] { return slot.made.load(std::memory_order_acquire); });
        takerWaits = false;
      }
      slot.made.store(false, std::memory_order_relaxed);
      if (slot.error) std::rethrow_exception(slot.error);
      take(index, slot.text.view());
      bool wake = false;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        ++taken;
        wake = makersWaiting != 0;
      }
      // One slot free: one more piece for one maker.
      if (wake) freed.notify_one();
    }
  }

 private:
  void Make() {
    PieceMaker make;
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // A slot is free again once the piece before in it is taken.
        ++makersWaiting;
        freed.wait(lock, [&] { return stopped || next == count || next < taken + slots.size(); });
        --makersWaiting;
        if (stopped || next == count) {
          --running;
          finished.notify_all();
          return;
        }
        index = next++;
      }
      // The last piece claimed: every waiting maker is done.
      if (index + 1 == count) freed.notify_all();
      Slot& slot = slots[index % slots.size()];
      slot.text.clear();
      try {
        if (!make) make = makerFor();
        make(index, slot.text);
      } catch (...) {
        slot.error = std::current_exception();
      }
      const bool failed = slot.error != nullptr;
      bool wake = false;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        slot.made.store(true, std::memory_order_release);
        wake = takerWaits;
        // After a failure only the taker is still wanted.
        if (failed) stopped = true;
      }
      if (wake) made.notify_one();
      if (failed) freed.notify_all();
    }
  }

  const std::size_t count;
  std::vector<Slot> slots;
  const std::function<PieceMaker()>& makerFor;
  std::mutex mutex;
  std::condition_variable made;      // the taker waits on it
  std::condition_variable freed;     // the makers wait on it
  std::condition_variable finished;  // the pipeline's end waits on it
  std::size_t next = 0;
  std::size_t taken = 0;
  std::size_t running = 0;
  std::size_t makersWaiting = 0;
  bool takerWaits = false;
  bool stopped = false;
};

}  // namespace

void MakeInOrder(std::size_t count, Workers* workers, const std::function<PieceMaker()>& newMaker,
                 const std::function<void(std::size_t, std::string_view)>& take) {
  const std::size_t makers = workers != nullptr && count > 1 ? std::min(workers->Most(), count) : 0;
  if (makers > 0) {
    Pipeline pipeline(count, makers, newMaker);
    if (pipeline.Start(*workers, makers) > 0) {
      pipeline.TakeAll(take);
      return;
    }
  }
  if (count == 0) return;
  const PieceMaker make = newMaker();
  TextBuffer piece;
  for (std::size_t index = 0; index < count; ++index) {
    piece.clear();
    make(index, piece);
    take(index, piece.view());
  }
}
