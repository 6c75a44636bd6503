#!/usr/bin/env bash
# part: the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, without the package checks; the unit and process tests under ThreadSanitizer
# The sanitizers part: the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the build leaves the package checks out), then
# the unit and process tests under ThreadSanitizer, for the threads a large
# manifest is checked and rendered on.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/sanitizers.packages >&2
. scripts/helpers.sh
run_suite build/sanitize -DFERROX_SANITIZE=ON
build=build/sanitize-threads
bash scripts/strict-configure.sh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON \
  -DFERROX_SANITIZE_THREADS=ON
cmake --build "$build" -j"$(part_jobs)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build" --output-on-failure -j"$(part_jobs)" -L 'unit|process'
