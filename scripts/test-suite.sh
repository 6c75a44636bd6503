#!/usr/bin/env bash
# test-suite.sh <build directory> [cmake arguments...]: the strict configure,
# a build with warnings as errors, and every test ctest knows of.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
bash scripts/strict-configure.sh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DFERROX_WERROR=ON "$@"
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2
