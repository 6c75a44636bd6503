/*
 * Declares a component that shares ownership of one clock, which is empty until one is bound.
 */
#pragma once

#include <memory>

namespace demo {

struct IGreeter {};
struct IPolite {};
struct ILog {};
struct IClock {};

class Greeter {
 public:
  void BindClock(const std::shared_ptr<IClock>& clock);
  void UnbindClock(const std::shared_ptr<IClock>& clock);

 private:
  std::shared_ptr<IClock> clock;
};

}  // namespace demo
