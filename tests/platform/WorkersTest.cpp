#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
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
          const std::lock_guard<std::mutex> lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        ++ran;
      }));
    }
  }
  EXPECT_EQ(200, ran.load());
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
    EXPECT_FALSE(two.Run([&ran] { ran += 1000; }));
  }
  EXPECT_EQ(50, ran.load());
}

}  // namespace
