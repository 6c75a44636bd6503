#pragma once

#include <memory>

// The module's own classes; each counts itself so the host can see instances
// come and go.
int& LiveCount();

struct Counted {
  Counted() { ++LiveCount(); }
  ~Counted() { --LiveCount(); }
};

namespace demo {
struct IGreeter {};
struct IPolite {};
struct ILog {};
struct IClock {};

struct Greeter : Counted {
  void BindClock(const std::shared_ptr<IClock>&) {}
  void UnbindClock(const std::shared_ptr<IClock>&) {}
};

struct Clock : Counted {};

namespace inner {
struct Logger : Counted {
  void BindClock(const std::shared_ptr<IClock>&) {}
  void UnbindClock(const std::shared_ptr<IClock>&) {}
};
}  // namespace inner
}  // namespace demo

struct Plain : Counted {};
