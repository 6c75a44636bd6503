#!/usr/bin/env bash
# Builds the project with clang and LLVM's libc++ (the standard library of
# macOS builds), against JsonCpp and GoogleTest built the same way, and runs
# its tests, so missing includes and libstdc++-only behaviour show up here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh clang libc++-14-dev libc++abi-14-dev googletest dpkg-dev
toolchain=$PWD/cmake/toolchains/clang-libcxx.cmake
deps=$(bash scripts/build-deps.sh libcxx --googletest -DCMAKE_TOOLCHAIN_FILE="$toolchain")
cmake -S . -B build/libcxx -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$deps" -DFERROX_WERROR=ON > /dev/null
cmake --build build/libcxx -j2
ctest --test-dir build/libcxx --output-on-failure -j2
