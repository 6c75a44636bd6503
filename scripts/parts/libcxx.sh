#!/usr/bin/env bash
# part: the whole suite with clang 14 and libc++, on the plain byte scans (`-DFERROX_WIDE_SCAN=OFF`)
# Builds the project with clang and LLVM's libc++ (the standard library of
# macOS builds), against JsonCpp and GoogleTest built the same way, and runs
# its tests, so missing includes and libstdc++-only behaviour show up here.
# The manifest scans are the plain ones, as on processors without SSE2
# (Apple's arm64 among them), so the whole suite runs on that fallback too.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/libcxx.packages >&2
. scripts/helpers.sh
toolchain=$PWD/cmake/toolchains/clang-libcxx.cmake
deps=$(bash scripts/build-deps.sh libcxx --googletest -DCMAKE_TOOLCHAIN_FILE="$toolchain")
run_suite build/libcxx -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$deps" \
  -DFERROX_WIDE_SCAN=OFF
