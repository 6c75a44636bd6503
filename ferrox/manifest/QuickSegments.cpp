#include "ferrox/manifest/QuickSegments.hpp"

#include <chrono>

namespace quick_read {

QuickSegments::QuickSegments(std::size_t textSize, std::size_t count, const TaskRunner& tasks,
                             RunReader reader)
    : size(textSize), read(std::move(reader)) {
  segments.reserve(count > 0 ? count - 1 : 0);
  try {
    for (std::size_t i = 1; i < count; ++i) {
      const std::size_t from = size / count * i;
      const std::size_t limit = i + 1 < count ? size / count * (i + 1) : size;
      auto task = std::make_shared<SegmentTask>();
      task->read = std::packaged_task<ComponentRun()>(
          [this, from, limit] { return read(from, limit, stop); });
      segments.emplace_back(from, task);
      // Without a thread, the walk reads it when it comes to it.
      if (tasks.start) tasks.start([task] { task->Claim(); });
    }
  } catch (...) {
    // No destructor runs for this: the segments begun must end here.
    StopAll();
    throw;
  }
  back = segments.size();
}

QuickSegments::~QuickSegments() { StopAll(); }

void QuickSegments::StopAll() {
  stop = true;
  for (Segment& segment : segments) {
    if (segment.task->claimed.exchange(true) && segment.run.valid()) segment.run.wait();
  }
}

QuickSegments::Next QuickSegments::At(std::size_t at) {
  std::size_t limit = size;
  while (next < segments.size()) {
    Segment& segment = segments[next];
    if (at < segment.from) {
      limit = segment.from;
      break;
    }
    if (!segment.done) {
      // While a thread reads this one, the walk reads the last that none
      // has begun, rather than wait.
      if (!segment.task->Claim()) {
        while (segment.run.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
               ClaimLast()) {
        }
      }
      segment.found = segment.run.get();
      segment.done = true;
    }
    if (segment.found.start && *segment.found.start > at) {
      limit = *segment.found.start;
      break;
    }
    ++next;
    if (segment.found.start == at) return {&segment.found, limit};
  }
  return {nullptr, limit};
}

bool QuickSegments::ClaimLast() {
  while (back > next + 1) {
    if (segments[--back].task->Claim()) return true;
  }
  return false;
}

}  // namespace quick_read
