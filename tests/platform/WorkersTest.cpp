/*
 * Checks how a Workers pool runs, refuses and finishes tasks, and how it reports one that throws.
 * Tasks go in through Run and leave their mark in counters captured by reference, which are
 * checked once Finish or the end of the pool's scope has waited for them. Each test makes its
 * Watchdog before the pool, so the pool's destructor is guarded too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "ferrox/platform/Workers.hpp"
#include "support/Watchdog.hpp"

namespace {

TEST(WorkersTest, EveryTaskGivenRunsOnAtMostTheThreadsAllowedBeforeThePoolIsGone) {
  const Watchdog watchdog(std::chrono::seconds(20), "200 tasks on a pool of two threads");
  std::atomic<int> ran{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    Workers two(2);
    EXPECT_EQ(2u, two.Most());
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(two.Run([&] {
        {
          // The set is shared by both pool threads and needs the lock; ran is atomic and does not.
          const std::lock_guard<std::mutex> lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        ++ran;
      }));
    }
  }
  EXPECT_EQ(200, ran.load());
  // One thread may take all 200 tasks before a second gets any, so one is enough.
  EXPECT_GE(threads.size(), 1u);
  EXPECT_LE(threads.size(), 2u);
  EXPECT_EQ(0u, threads.count(std::this_thread::get_id()));
}

TEST(WorkersTest, APoolOfNoThreadsRefusesATask) {
  const Watchdog watchdog(std::chrono::seconds(20), "a task refused by a pool of no threads");
  // A task is refused, not dropped or left waiting.
  Workers none(0);
  bool ran = false;
  EXPECT_FALSE(none.Run([&ran] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(WorkersTest, AClosedPoolRunsTheTasksGivenAndRefusesMore) {
  const Watchdog watchdog(std::chrono::seconds(20), "the tasks of a closed pool");
  std::atomic<int> ran{0};
  {
    Workers two(2);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(two.Run([&ran] { ++ran; }));
    two.Close();
    // Adds 1000 so that a task run in spite of the refusal shows: 1050 rather than 50.
    EXPECT_FALSE(two.Run([&ran] { ran += 1000; }));
  }
  EXPECT_EQ(50, ran.load());
}

TEST(WorkersTest, TasksQueuedBeforeAnIdleThreadWakesGetThreadsOfTheirOwn) {
  const Watchdog watchdog(std::chrono::seconds(20), "three tasks that wait for each other");
  Workers three(3);
  // One thread, idle once its task is done.
  std::atomic<bool> first{false};
  ASSERT_TRUE(three.Run([&first] { first = true; }));
  while (!first) std::this_thread::yield();
  // Each of three tasks waits until all three run at once: lined up behind
  // the idle thread, they would wait for ever.
  std::atomic<int> inside{0};
  std::atomic<int> met{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(three.Run([&] {
      ++inside;
      // Gives up before the watchdog's 20 seconds. With only two threads, two tasks time out at
      // inside == 2, the third then enters alone, and met ends at 1, not 3.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (inside.load() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      if (inside.load() == 3) ++met;
    }));
  }
  // Needed before the check, and because inside and met are declared after the pool and so
  // destroyed before it.
  three.Finish();
  EXPECT_EQ(3, met.load());
}

TEST(WorkersTest, ATasksExceptionReachesTheCallerAfterTheOtherTasks) {
  const Watchdog watchdog(std::chrono::seconds(20), "tasks of which one throws");
  std::atomic<int> ran{0};
  Workers two(2);
  for (int i = 0; i < 20; ++i) {
    // Takes i by value, since the loop moves on before the task runs; counting before the throw
    // keeps the total at 20.
    ASSERT_TRUE(two.Run([&ran, i] {
      ++ran;
      if (i == 5) throw std::runtime_error("task 5 failed");
    }));
  }
  try {
    two.Finish();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("task 5 failed", error.what());
  }
  EXPECT_EQ(20, ran.load());
}

}  // namespace
