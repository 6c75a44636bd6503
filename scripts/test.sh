#!/usr/bin/env bash
# Sets up a fresh machine and runs the whole test suite: a build with
# warnings as errors (with valgrind and the package checks), the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the CMake checks
# again with CMake 3.31.1 and 4.3.1, the Debian packages (built, checked by
# lintian, installed, used and removed), a configure against a JsonCpp
# without exceptions, the Windows build under Wine, the suite with clang and
# libc++, and a bounded run of each fuzz target (FUZZ_SECONDS, default 60).
# Each part says how long it took. Every configure fails on any diagnostic.
set -euo pipefail
cd "$(dirname "$0")/.."
part() {
  local title=$1 start=$SECONDS
  shift
  echo "==== $title"
  "$@"
  echo "==== $title: $((SECONDS - start)) s"
}
part "packages" bash scripts/install-packages.sh $(cat scripts/build-packages.txt scripts/test-packages.txt)
# The schema test runs the editors' JSON language service under Node.js.
command -v npm > /dev/null || bash scripts/install-packages.sh nodejs npm

suite() {  # build directory, extra cmake arguments
  local build=$1
  shift
  bash scripts/strict-configure.sh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DFERROX_WERROR=ON "$@"
  cmake --build "$build" -j2
  ctest --test-dir "$build" --output-on-failure -j2
}
part "GCC and libstdc++" suite build/test
part "sanitizers" suite build/sanitize -DFERROX_SANITIZE=ON
part "CMake 3.31.1 and 4.3.1" bash scripts/test-cmake-versions.sh
part "Debian packages" bash tests/package/check_debian.sh .
part "JsonCpp without exceptions" bash tests/package/check_jsoncpp_exceptions.sh
part "Windows under Wine" bash scripts/test-windows.sh
part "clang and libc++" bash scripts/test-libcxx.sh
part "fuzzing" bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
