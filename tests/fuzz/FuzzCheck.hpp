#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Aborts, so libFuzzer keeps the input, when an invariant does not hold.
inline void Require(bool condition, const char* what, const std::string& detail) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::fwrite(detail.data(), 1, detail.size(), stderr);
  std::abort();
}
