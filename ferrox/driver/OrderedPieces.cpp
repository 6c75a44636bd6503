#include "ferrox/driver/OrderedPieces.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Pieces made ahead of the one being taken, per worker: enough that no
// worker waits on a slow take, few enough to keep the text in flight small.
constexpr std::size_t kAheadPerWorker = 2;

struct Slot {
  TextBuffer text;
  bool made = false;
  std::exception_ptr error;
};

class Pipeline {
 public:
  Pipeline(std::size_t pieces, std::size_t workers,
           const std::function<void(std::size_t, TextBuffer&)>& makePiece)
      : count(pieces), slots(std::min(pieces, workers * kAheadPerWorker)), make(makePiece) {}

  // Stops the workers at their next piece and waits for them.
  ~Pipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopped = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

  // False when not one thread could be started.
  bool Start(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) {
      try {
        threads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return !threads.empty();
  }

  void TakeAll(const std::function<void(std::size_t, std::string_view)>& take) {
    for (std::size_t index = 0; index < count; ++index) {
      Slot& slot = slots[index % slots.size()];
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return slot.made; });
        slot.made = false;
      }
      if (slot.error) std::rethrow_exception(slot.error);
      take(index, slot.text.view());
      {
        const std::lock_guard<std::mutex> lock(mutex);
        ++taken;
      }
      changed.notify_all();
    }
  }

 private:
  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // A slot is free again once the piece before in it is taken.
        changed.wait(lock,
                     [&] { return stopped || next == count || next < taken + slots.size(); });
        if (stopped || next == count) return;
        index = next++;
      }
      Slot& slot = slots[index % slots.size()];
      slot.text.clear();
      try {
        make(index, slot.text);
      } catch (...) {
        slot.error = std::current_exception();
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        slot.made = true;
        // After a failure only the taker is still wanted.
        if (slot.error) stopped = true;
      }
      changed.notify_all();
    }
  }

  const std::size_t count;
  std::vector<Slot> slots;
  const std::function<void(std::size_t, TextBuffer&)>& make;
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;
  std::size_t taken = 0;
  bool stopped = false;
  std::vector<std::thread> threads;
};

}  // namespace

std::size_t AvailableWorkers() { return std::max(1u, std::thread::hardware_concurrency()); }

void MakeInOrder(std::size_t count, std::size_t workers,
                 const std::function<void(std::size_t, TextBuffer&)>& make,
                 const std::function<void(std::size_t, std::string_view)>& take) {
  workers = std::min(workers, count);
  if (workers > 1) {
    Pipeline pipeline(count, workers, make);
    if (pipeline.Start(workers)) {
      pipeline.TakeAll(take);
      return;
    }
  }
  TextBuffer piece;
  for (std::size_t index = 0; index < count; ++index) {
    piece.clear();
    make(index, piece);
    take(index, piece.view());
  }
}
