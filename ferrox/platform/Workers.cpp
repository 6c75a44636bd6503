#include "ferrox/platform/Workers.hpp"

#include <exception>
#include <utility>

Workers::~Workers() {
  Close();
  for (std::thread& thread : threads) thread.join();
}

void Workers::Finish() {
  Close();
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  if (failure) std::rethrow_exception(failure);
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
  // An idle thread takes one task when it wakes: tasks queued before then
  // beyond the idle threads each want a thread of their own.
  if (tasks.size() > idle && threads.size() < limit) {
    try {
      threads.emplace_back([this] { Serve(); });
    } catch (const std::exception&) {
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
    try {
      task();
    } catch (...) {
      // Carried to Finish: the caller ends the run with it.
      lock.lock();
      if (!failure) failure = std::current_exception();
      continue;
    }
    lock.lock();
  }
}
