#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test process, saying what did not finish, when the scope it
// guards outlives its time: a hang in threads the test cannot stop fails in
// seconds, not at ctest's timeout. Generous, since a test may share a busy
// machine with many others.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what)
      : guarded(std::move(what)), watcher([this, limit] {
          std::unique_lock<std::mutex> lock(mutex);
          if (!done.wait_for(lock, limit, [this] { return finished; })) {
            std::fprintf(stderr, "did not finish within %lld s: %s\n",
                         static_cast<long long>(limit.count()), guarded.c_str());
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      finished = true;
    }
    done.notify_one();
    watcher.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::string guarded;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread watcher;
};
