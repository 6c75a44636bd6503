#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with warnings as errors and runs
# the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh $(cat scripts/build-packages.txt scripts/test-packages.txt)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON
cmake --build build/test -j2
ctest --test-dir build/test --output-on-failure -j2
