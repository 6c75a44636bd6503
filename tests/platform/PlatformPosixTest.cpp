#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "ferrox/platform/Platform.hpp"

namespace {

void Ignore(int) {}

// A handler installed without SA_RESTART makes a blocked write return
// EINTR; the platform retries it, so a slow reader is no failed write.
TEST(PlatformPosixTest, AWriteInterruptedBySignalIsRetried) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  // Fill the pipe, so the write under test blocks until the reader drains.
  ASSERT_EQ(0, fcntl(ends[1], F_SETFL, O_NONBLOCK));
  const std::string chunk(4096, 'x');
  while (write(ends[1], chunk.data(), chunk.size()) > 0) {
  }
  ASSERT_EQ(0, fcntl(ends[1], F_SETFL, 0));

  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = Ignore;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART
  ASSERT_EQ(0, sigaction(SIGALRM, &action, &previous));
  // The reader inherits a mask that blocks the signal, so it interrupts
  // this thread's write.
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &alarm, nullptr));
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    char sink[65536];
    while (read(ends[0], sink, sizeof sink) > 0) {
    }
  });
  ASSERT_EQ(0, pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr));
  itimerval timer{};
  timer.it_value.tv_usec = 50 * 1000;
  ASSERT_EQ(0, setitimer(ITIMER_REAL, &timer, nullptr));

  SystemFileSystem files;
  const long long written = files.Write(ends[1], chunk.data(), chunk.size());

  close(ends[1]);
  reader.join();
  close(ends[0]);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GT(written, 0);
}

}  // namespace
