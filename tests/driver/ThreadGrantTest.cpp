// The threads a run is granted, against real FIFOs and pipes standing for
// a make's jobserver: how many, and every token back in the pipe after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "ferrox/driver/ThreadGrant.hpp"
#include "support/TempDir.hpp"

namespace {

constexpr std::uint64_t kLarge = ThreadGrant::kThreadedSize;

// A jobserver's pipe, as make holds it, with tokens free in it.
struct Pipe {
  int ends[2] = {-1, -1};
  explicit Pipe(std::size_t tokens) {
    EXPECT_EQ(0, pipe(ends));
    Put(tokens);
  }
  ~Pipe() {
    close(ends[0]);
    close(ends[1]);
  }
  void Put(std::size_t tokens) const {
    const std::string bytes(tokens, '+');
    EXPECT_EQ(static_cast<ssize_t>(tokens), write(ends[1], bytes.data(), bytes.size()));
  }
  // Takes every free token out, counting them.
  std::size_t Free() const {
    const int flags = fcntl(ends[0], F_GETFL);
    fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
    std::size_t count = 0;
    char byte = 0;
    while (read(ends[0], &byte, 1) == 1) ++count;
    fcntl(ends[0], F_SETFL, flags);
    return count;
  }
  std::string Auth() const {
    return "--jobserver-auth=" + std::to_string(ends[0]) + "," + std::to_string(ends[1]);
  }
};

// make 4.4's named pipe.
struct Fifo {
  TempDir dir;
  std::string path = dir / "jobserver";
  int holder = -1;  // make's own end, which keeps the tokens in the pipe
  explicit Fifo(std::size_t tokens) {
    EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
    holder = open(path.c_str(), O_RDWR | O_NONBLOCK);
    const std::string bytes(tokens, '+');
    EXPECT_EQ(static_cast<ssize_t>(tokens), write(holder, bytes.data(), bytes.size()));
  }
  ~Fifo() { close(holder); }
  std::size_t Free() const {
    std::size_t count = 0;
    char byte = 0;
    while (read(holder, &byte, 1) == 1) ++count;
    return count;
  }
};

std::size_t Granted(const RunEnvironment& environment, std::uint64_t size = kLarge,
                    std::size_t processors = 8) {
  return ThreadGrant(environment, size, processors).Extra();
}

TEST(ThreadGrantTest, OneThreadUnlessGranted) {
  EXPECT_EQ(0u, Granted({}));
  EXPECT_EQ(0u, Granted({std::string("-j8"), std::nullopt}));
  EXPECT_EQ(0u, Granted({std::nullopt, std::string("")}));
}

TEST(ThreadGrantTest, TheVariableGivesItsNumberUpToTheProcessors) {
  const struct {
    const char* value;
    std::size_t processors;
    std::size_t extra;
  } cases[] = {
      {"4", 8, 3},   {"1", 8, 0},   {"8", 8, 7},  {"64", 8, 7},  {"all", 8, 7},
      {"all", 2, 1}, {"all", 1, 0}, {"4", 1, 0},  {"0", 8, 0},   {"-2", 8, 0},
      {"x", 8, 0},   {"4x", 8, 0},  {" 4", 8, 0}, {"ALL", 8, 0}, {"99999999", 8, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.extra, Granted({std::nullopt, std::string(c.value)}, kLarge, c.processors))
        << "FERROX_THREADS=" << c.value << " on " << c.processors << " processors";
  }
  // Not for a manifest too small for threads to pay.
  EXPECT_EQ(0u, Granted({std::nullopt, std::string("all")}, kLarge - 1));
}

TEST(ThreadGrantTest, AJobserversFreeTokensAreTakenAndAllGiveBack) {
  for (const std::size_t free : {0, 1, 3, 20}) {
    {
      Fifo fifo(free);
      {
        const ThreadGrant grant({"-j --jobserver-auth=fifo:" + fifo.path, std::nullopt}, kLarge, 8);
        EXPECT_EQ(std::min<std::size_t>(free, 7), grant.Extra()) << free << " free, a fifo";
      }
      EXPECT_EQ(free, fifo.Free()) << "tokens back in the fifo";
    }
    {
      Pipe pipe(free);
      {
        const ThreadGrant grant({"-j4 " + pipe.Auth(), std::nullopt}, kLarge, 4);
        EXPECT_EQ(std::min<std::size_t>(free, 3), grant.Extra()) << free << " free, a pipe";
      }
      EXPECT_EQ(free, pipe.Free()) << "tokens back in the pipe";
    }
  }
  // The last option counts; the variable wins, taking no token.
  Pipe pipe(5);
  EXPECT_EQ(5u, Granted({"--jobserver-auth=99,98 " + pipe.Auth(), std::nullopt}));
  EXPECT_EQ(1u, Granted({pipe.Auth(), std::string("2")}));
  EXPECT_EQ(0u, Granted({pipe.Auth(), std::nullopt}, kLarge - 1));
  EXPECT_EQ(5u, pipe.Free());
}

// make 4.3 names its descriptors in every recipe's MAKEFLAGS, but hands
// them only to recipes marked recursive: elsewhere they are closed, or are
// files the recipe opened itself.
TEST(ThreadGrantTest, ABrokenJobserverIsNone) {
  const TempDir dir;
  dir.Write("file", "not a token");
  const int file = open((dir / "file").c_str(), O_RDONLY);
  const int writable = open((dir / "file").c_str(), O_WRONLY | O_APPEND);
  Pipe one(3);
  Pipe other(3);
  const std::string mixed =
      "--jobserver-auth=" + std::to_string(one.ends[0]) + "," + std::to_string(other.ends[1]);
  const std::string swapped =
      "--jobserver-auth=" + std::to_string(one.ends[1]) + "," + std::to_string(one.ends[0]);
  const std::string fileAuth =
      "--jobserver-auth=" + std::to_string(file) + "," + std::to_string(writable);
  const std::string cases[] = {
      "--jobserver-auth=fifo:" + dir / "file",
      "--jobserver-auth=fifo:" + dir / "missing",
      "--jobserver-auth=fifo:",
      "--jobserver-auth=900,901",
      "--jobserver-auth=-2,-2",
      "--jobserver-auth=3",
      "--jobserver-auth=3,4x",
      fileAuth,
      mixed,
      swapped,
  };
  for (const std::string& makeflags : cases) {
    EXPECT_EQ(0u, Granted({makeflags, std::nullopt})) << makeflags;
  }
  // No byte of another file read.
  EXPECT_EQ(0, lseek(file, 0, SEEK_CUR));
  EXPECT_EQ(3u, one.Free());
  EXPECT_EQ(3u, other.Free());
  close(file);
  close(writable);
}

TEST(ThreadGrantTest, TheProcessorsAreThoseTheProcessMayRunOn) {
  EXPECT_GE(ProcessorsAllowed(), 1u);
  // Held to one processor, as under taskset -c 0, in a child of its own.
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    cpu_set_t mask;
    cpu_set_t one;
    CPU_ZERO(&one);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) _exit(3);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &mask)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(3);
    const std::size_t allowed = ProcessorsAllowed();
    _exit(allowed == 1 && Granted({std::nullopt, std::string("all")}, kLarge, allowed) == 0 ? 0
                                                                                            : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: more than the one processor; 3: no affinity";
}

// The kernel's cgroup files stood in for by a private mount, in a child of
// its own: a quota of 1.5 processors on the process's own cgroup, none on
// those above it, leaves two.
TEST(ThreadGrantTest, ACgroupQuotaHoldsTheProcessors) {
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/sys/fs/cgroup", "tmpfs", 0, nullptr) != 0) {
      _exit(4);
    }
    std::ifstream membership("/proc/self/cgroup");
    std::string line, group;
    while (std::getline(membership, line)) {
      if (line.rfind("0::/", 0) == 0) group = line.substr(3);
    }
    if (group.empty()) _exit(4);
    const std::string own = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
    std::error_code ignored;
    std::filesystem::create_directories(own, ignored);
    if (own != "/sys/fs/cgroup") std::ofstream("/sys/fs/cgroup/cpu.max") << "max 100000\n";
    std::ofstream(own + "/cpu.max") << "150000 100000\n";
    const std::size_t allowed = ProcessorsAllowed();
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) _exit(3);
    const std::size_t expected = std::min<std::size_t>(2, CPU_COUNT(&mask));
    _exit(allowed == expected &&
                  Granted({std::nullopt, std::string("all")}, kLarge, allowed) == expected - 1
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "no private mount here (not root?)";
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: the quota not taken; 3: no affinity";
}

}  // namespace
