#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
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
  explicit Workers(std::size_t limit) : most(limit) {}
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

 private:
  void Serve();

  const std::size_t most;
  std::mutex mutex;
  std::condition_variable queued;
  std::deque<std::function<void()>> tasks;
  std::vector<std::thread> threads;
  std::size_t idle = 0;
  bool stopping = false;  // closed
};
