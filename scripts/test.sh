#!/usr/bin/env bash
# Sets up a fresh machine and runs the whole test suite: a build with
# warnings as errors (with valgrind and the package checks), the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of
# each fuzz target (FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh $(cat scripts/build-packages.txt scripts/test-packages.txt)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON
cmake --build build/test -j2
ctest --test-dir build/test --output-on-failure -j2

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON \
  -DFERROX_SANITIZE=ON
cmake --build build/sanitize -j2
ctest --test-dir build/sanitize --output-on-failure -j2

bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
