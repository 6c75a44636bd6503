/*
 * Keeps the module's single instance count and exports it unmangled.
 */
#include "Components.hpp"

#include <tavorin/ServiceInterface.h>

int& LiveCount() {
  static int count = 0;
  return count;
}

extern "C" TAV_ABI_EXPORT int LiveComponents() { return LiveCount(); }
