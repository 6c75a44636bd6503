#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ferrox/platform/Platform.hpp"

// What a run's environment may grant it, the only variables ferrox reads:
// they decide the number of threads, nothing else.
struct RunEnvironment {
  std::optional<std::string> makeflags;  // MAKEFLAGS, naming a jobserver
  std::optional<std::string> threads;    // FERROX_THREADS: a number, or "all"
};

// The threads a run may use beyond the caller's. A build runs ferrox as it
// runs a compiler, many at once with every processor busy, so a run does
// its work on one thread unless it is granted more: by the jobserver of
// the make that runs it, a token a thread, taken without waiting; or by
// FERROX_THREADS, for a run that has the machine to itself. Never more
// than the processors the process may run on, and none for a manifest too
// small for threads to pay. Tokens go back when the grant is destroyed.
class ThreadGrant {
 public:
  // A manifest smaller than this is read and rendered on one thread.
  static constexpr std::uint64_t kThreadedSize = std::uint64_t{8} << 20;

  ThreadGrant(const RunEnvironment& environment, std::uint64_t manifestSize,
              std::size_t processors);
  // The same, the processors asked for only where threads may be granted:
  // finding them reads files, which would cost a small run a tenth of its
  // instructions.
  ThreadGrant(const RunEnvironment& environment, std::uint64_t manifestSize,
              std::size_t (*processors)());
  ThreadGrant(const ThreadGrant&) = delete;
  ThreadGrant& operator=(const ThreadGrant&) = delete;

  std::size_t Extra() const { return extra; }

 private:
  std::optional<JobserverTokens> tokens;
  std::size_t extra = 0;
};
