/*
 * Settles at construction how many threads a run gets beyond the caller's: a usable count in the
 * environment wins outright, and only without one are tokens taken from the jobserver.
 */
#include "ferrox/driver/ThreadGrant.hpp"

#include <string_view>

namespace {

// FERROX_THREADS as a count of threads in all, the caller's among them:
// none for a value that is no count.
std::optional<std::size_t> RequestedThreads(const std::string& value, std::size_t processors) {
  if (value == "all") return processors;
  // At most six digits, so stoul can neither throw nor overflow; a sign or a space is refused too.
  if (value.empty() || value.size() > 6 ||
      value.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::size_t count = std::stoul(value);
  if (count == 0) return std::nullopt;
  return count;
}

}  // namespace

ThreadGrant::ThreadGrant(const RunEnvironment& environment, std::uint64_t manifestSize,
                         std::size_t (*processors)())
    : ThreadGrant(environment, manifestSize,
                  manifestSize >= kThreadedSize && (environment.threads || environment.makeflags)
                      ? processors()
                      : 1) {}

ThreadGrant::ThreadGrant(const RunEnvironment& environment, std::uint64_t manifestSize,
                         std::size_t processors) {
  if (manifestSize < kThreadedSize || processors < 2) return;
  const std::size_t most = processors - 1;
  if (environment.threads) {
    if (const auto requested = RequestedThreads(*environment.threads, processors)) {
      // The count is at least 1 here, so the subtraction cannot wrap: with 8 processors, 4 gives 3
      // extra, 1 gives 0 and 100 is cut to 7.
      extra = std::min(*requested - 1, most);
      return;
    }
  }
  if (environment.makeflags) {
    tokens.emplace(*environment.makeflags);
    extra = tokens->Take(most);
  }
}
