#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads for the parts a large manifest's work is cut into, each started
// when first wanted and kept for later tasks until the pool is destroyed:
// on some virtual machines starting a thread costs a good part of a
// millisecond, as much as a part's own work.
class Workers {
 public:
  // At most limit threads besides the caller's; none until a task is
  // given. Given tasks from one thread.
  explicit Workers(std::size_t limit) : most(limit) {
    // Room for every thread up front: a thread that cannot be started is
    // then the only failure of a start.
    threads.reserve(limit);
  }
  // Runs every task given, then stops the threads.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  std::size_t Most() const { return most; }
  // Queues the task for the next idle thread, starting one when none is
  // idle and fewer than Most run. False, the task not taken, when the pool
  // is closed, or there is no thread and none can be started.
  bool Run(std::function<void()> task);
  // No task is given after this: each thread ends once none is left, while
  // the caller goes on, and Run takes no more.
  void Close();
  // Closes the pool, waits for its threads, and raises the first exception
  // a task let out, after every other task has run.
  void Finish();

 private:
  void Serve();

  const std::size_t most;
  std::mutex mutex;
  std::condition_variable queued;
  std::deque<std::function<void()>> tasks;
  std::vector<std::thread> threads;
  std::size_t idle = 0;
  bool stopping = false;  // closed
  std::exception_ptr failure;
};

// Tells the processor that this thread spins on a value another thread
// changes, where it can: a spin without it takes the core's resources from
// a sibling hyperthread and ends with a costly flush of the pipeline.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(_M_X64) || defined(_M_IX86)
  _mm_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");
#endif
}
