#include "ferrox/driver/OrderedPieces.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Pieces made ahead of the one being taken, per thread making them: enough
// that none waits on a slow take, few enough to keep the text in flight
// small.
constexpr std::size_t kAheadPerMaker = 2;
// Text the taker gathers before it takes it: on Linux, written in one call
// it costs much less than in pieces.
constexpr std::size_t kTakenTogether = std::size_t{128} << 10;
// Looks at what a thread waits for before it sleeps. Makers and taker take
// turns every few microseconds, and on a virtual machine waking a sleeping
// thread costs tens of them: a wake per piece made the pipeline as slow
// again. The later looks give the processor up between them, to a thread
// that may be the one waited for.
constexpr int kLooks = 1 << 8;
constexpr int kYieldingLooks = 1 << 6;

// Larger than a cache line, and than the pair of lines some processors
// fetch together.
constexpr std::size_t kApart = 128;

// A maker writes its text's length at every append, and the taker looks at
// a slot's flag while it waits: each on lines of its own, so that no append
// moves a line another thread is reading or writing. Sharing them made every
// piece take half as long again.
struct alignas(kApart) Slot {
  TextBuffer text;
  std::exception_ptr error;
  alignas(kApart) std::atomic<bool> made{false};  // text and error are the maker's until set
};

// The makers are tasks on the workers' threads, each making one piece after
// another; the taker is the calling thread, which makes pieces too while it
// waits. Pieces go round the slots. Each side looks before it sleeps, and is
// woken only when it sleeps, so the mutex is taken only for that.
class Pipeline {
 public:
  Pipeline(std::size_t pieces, std::size_t makers, const std::function<PieceMaker()>& newMaker)
      : count(pieces), slots(std::min(pieces, (makers + 1) * kAheadPerMaker)), makerFor(newMaker) {}

  // Stops the makers at their next piece and waits for them.
  ~Pipeline() {
    Stop();
    std::unique_lock<std::mutex> lock(mutex);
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
      bool taken = false;
      try {
        taken = workers.Run([this] { Make(); });
      } catch (...) {
        // Out of memory, say: the maker counted never runs, and the end
        // must not wait for it.
        Ended();
        throw;
      }
      if (!taken) {
        Ended();
        break;
      }
    }
    return started;
  }

  void TakeAll(const PieceTaker& take) {
    PieceMaker own;
    std::vector<std::string_view> batch;
    // Half the slots at most, so the makers go on meanwhile.
    const std::size_t most = std::max<std::size_t>(1, slots.size() / 2);
    for (std::size_t first = 0; first < count;) {
      batch.clear();
      std::size_t bytes = 0;
      std::exception_ptr error;
      while (first + batch.size() < count && batch.size() < most && bytes < kTakenTogether) {
        Slot& slot = slots[(first + batch.size()) % slots.size()];
        // While the piece is being made, the taker makes a later one rather
        // than wait: with few threads it is a good part of the makers.
        std::size_t later = 0;
        while (!slot.made.load() && Claim(later, false)) MakeOne(later, own);
        Await(made, takerAsleep, [&] { return slot.made.load(); });
        if (slot.error) {
          error = slot.error;
          break;
        }
        batch.push_back(slot.text.view());
        bytes += batch.back().size();
      }
      if (!batch.empty()) take(first, batch);
      if (error) std::rethrow_exception(error);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        slots[(first + i) % slots.size()].made.store(false, std::memory_order_relaxed);
      }
      first += batch.size();
      // Slots free: more pieces for the makers.
      taken.fetch_add(batch.size());
      Wake(freed, makersAsleep, true);
    }
  }

 private:
  void Make() {
    // Counted out however it ends: the pipeline's end waits for it.
    struct Out {
      Pipeline& pipeline;
      ~Out() { pipeline.Ended(); }
    } out{*this};
    PieceMaker make;
    std::size_t index = 0;
    while (Claim(index, true)) MakeOne(index, make);
  }

  void Ended() {
    const std::lock_guard<std::mutex> lock(mutex);
    --running;
    finished.notify_all();
  }

  // Makes the piece into its slot with the thread's own maker, made at its
  // first piece.
  void MakeOne(std::size_t index, PieceMaker& make) {
    Slot& slot = slots[index % slots.size()];
    slot.text.clear();
    try {
      if (!make) make = makerFor();
      make(index, slot.text);
    } catch (...) {
      slot.error = std::current_exception();
    }
    const bool failed = slot.error != nullptr;
    slot.made.store(true);
    Wake(made, takerAsleep, false);
    // After a failure only the taker is still wanted.
    if (failed) Stop();
  }

  // The next piece to make, once its slot is free, waiting for that when
  // told to; false when none is left to make, or none yet.
  bool Claim(std::size_t& index, bool wait) {
    for (;;) {
      std::size_t at = claimed.load();
      if (stopped.load() || at == count) return false;
      if (at < taken.load() + slots.size()) {
        if (claimed.compare_exchange_weak(at, at + 1)) {
          index = at;
          return true;
        }
        continue;
      }
      if (!wait) return false;
      Await(freed, makersAsleep, [&] {
        const std::size_t next = claimed.load();
        return stopped.load() || next == count || next < taken.load() + slots.size();
      });
    }
  }

  void Stop() {
    stopped.store(true);
    Wake(freed, makersAsleep, true);
  }

  // Looks at ready a while, then sleeps on woken until it holds. asleep
  // tells the other side to wake it: it is set before ready is looked at
  // again, and the other side changes what ready reads before it looks at
  // asleep, so one of the two sees the other.
  template <typename Ready>
  void Await(std::condition_variable& woken, std::atomic<std::size_t>& asleep, Ready ready) {
    for (int look = 0; look < kLooks + kYieldingLooks; ++look) {
      if (ready()) return;
      if (look >= kLooks) {
        std::this_thread::yield();
      } else {
        SpinPause();
      }
    }
    std::unique_lock<std::mutex> lock(mutex);
    asleep.fetch_add(1);
    woken.wait(lock, ready);
    asleep.fetch_sub(1);
  }

  // Taking the mutex first means a sleeper seen is already waiting.
  void Wake(std::condition_variable& sleepers, const std::atomic<std::size_t>& asleep, bool all) {
    if (asleep.load() == 0) return;
    { const std::lock_guard<std::mutex> lock(mutex); }
    if (all) {
      sleepers.notify_all();
    } else {
      sleepers.notify_one();
    }
  }

  const std::size_t count;
  std::vector<Slot> slots;
  const std::function<PieceMaker()>& makerFor;
  // Every operation on these atomics is sequentially consistent (the
  // default), which the wake-up handshake relies on: a side stores what
  // the other waits for before it loads the other's asleep count, the
  // other stores its count before it looks again, and only a single total
  // order of the four makes one of them see the other. Weaker orders would
  // let both miss and each sleep for ever.
  std::atomic<std::size_t> claimed{0};
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> stopped{false};
  std::atomic<std::size_t> makersAsleep{0};
  std::atomic<std::size_t> takerAsleep{0};
  std::mutex mutex;
  std::condition_variable made;      // the taker waits on it
  std::condition_variable freed;     // the makers wait on it
  std::condition_variable finished;  // the pipeline's end waits on it
  std::size_t running = 0;           // under the mutex
};

}  // namespace

void MakeInOrder(std::size_t count, Workers* workers, const std::function<PieceMaker()>& newMaker,
                 const PieceTaker& take) {
  const std::size_t makers = workers != nullptr && count > 1 ? std::min(workers->Most(), count) : 0;
  if (makers > 0) {
    Pipeline pipeline(count, makers, newMaker);
    const std::size_t started = pipeline.Start(*workers, makers);
    // Closed while its threads are busy, they end with their last piece:
    // waking them later to end costs the caller a millisecond here.
    workers->Close();
    if (started > 0) {
      pipeline.TakeAll(take);
      return;
    }
  }
  if (count == 0) return;
  const PieceMaker make = newMaker();
  TextBuffer piece;
  std::vector<std::string_view> one(1);
  for (std::size_t index = 0; index < count; ++index) {
    piece.clear();
    make(index, piece);
    one[0] = piece.view();
    take(index, one);
  }
}
