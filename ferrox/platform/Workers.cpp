#include "ferrox/platform/Workers.hpp"

#include <system_error>
#include <utility>

Workers::~Workers() {
  Close();
  for (std::thread& thread : threads) thread.join();
}

void Workers::Close() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  queued.notify_all();
}

bool Workers::Run(std::function<void()> task) {
  const std::size_t limit = Most();
  if (limit == 0) return false;
  std::unique_lock<std::mutex> lock(mutex);
  if (stopping) return false;
  tasks.push_back(std::move(task));
  if (idle == 0 && threads.size() < limit) {
    try {
      threads.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      // Fewer threads only slow the work; none at all leave it undone.
      if (threads.empty()) {
        tasks.pop_back();
        return false;
      }
    }
    return true;
  }
  lock.unlock();
  queued.notify_one();
  return true;
}

void Workers::Serve() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    ++idle;
    queued.wait(lock, [this] { return stopping || !tasks.empty(); });
    --idle;
    // The tasks left are still run: their callers wait for them.
    if (tasks.empty()) return;
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}
