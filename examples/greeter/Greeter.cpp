/*
 * Holds the last clock bound; unbinding a different one leaves it in place.
 */
#include "Greeter.hpp"

namespace demo {

void Greeter::BindClock(const std::shared_ptr<IClock>& newClock) { clock = newClock; }

void Greeter::UnbindClock(const std::shared_ptr<IClock>& oldClock) {
  if (clock == oldClock) clock.reset();
}

}  // namespace demo
