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
  // As many threads as the machine runs at once besides the caller's, or at
  // most that many; none until a task is given. Given tasks from one thread.
  Workers() = default;
  explicit Workers(std::size_t limit) : most(limit), counted(true) {}
  // Runs every task given, then stops the threads.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Counted when first asked: a small manifest never asks.
  std::size_t Most();
  // Queues the task for the next idle thread, starting one when none is
  // idle and fewer than Most run. False, the task not taken, when the pool
  // is closed, or there is no thread and none can be started.
  bool Run(std::function<void()> task);
  // No task is given after this: each thread ends once none is left, while
  // the caller goes on, and Run takes no more.
  void Close();

 private:
  void Serve();

  std::size_t most = 0;
  bool counted = false;
  std::mutex mutex;
  std::condition_variable queued;
  std::deque<std::function<void()>> tasks;
  std::vector<std::thread> threads;
  std::size_t idle = 0;
  bool stopping = false;  // closed
};
