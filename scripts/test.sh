#!/usr/bin/env bash
# test.sh [PART...]: sets up a fresh machine and runs the named parts of the
# test suite (all, in this order, when none is named); --list prints them
# with what each needs. Each part says how long it took. Every configure
# fails on any diagnostic; the builds treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

# name | command | what it needs, beyond the Debian packages it installs
parts=(
  "gcc|bash scripts/test-suite.sh build/test|GCC 12 and libstdc++: unit, process, valgrind, schema (npm), package, Bazel and shared-cache checks"
  "sanitizers|bash scripts/test-suite.sh build/sanitize -DFERROX_SANITIZE=ON|the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, without the package checks"
  "cmake-versions|bash scripts/test-cmake-versions.sh|Kitware's CMake 3.31.1 and 4.3.1 from npm: the configure and the package checks"
  "debian|bash tests/package/check_debian.sh .|the Debian packages built, checked by lintian, installed, used and removed"
  "jsoncpp-noexcept|bash tests/package/check_jsoncpp_exceptions.sh|a JsonCpp without exceptions, built from Debian's source (deb-src of the machine's apt sources)"
  "jsoncpp-versions|bash scripts/test-jsoncpp-versions.sh|JsonCpp 1.9.6 and 1.9.8 (scripts/third-party.lock): unit and process tests, quick-read fuzzing"
  "windows|bash scripts/test-windows.sh|MinGW-w64 and Wine; the gcc part's build/test"
  "libcxx|bash scripts/test-libcxx.sh|clang 14 and libc++"
  "vcpkg|bash tests/vcpkg/check_vcpkg.sh|the vcpkg program and root (scripts/third-party.lock; built once into build/deps), CMake 4.3.1 from npm"
  "conan|bash tests/conan/check_conan.sh|Conan 2.8.1 and ConanCenter's JsonCpp recipe (scripts/third-party.lock)"
  "release|bash tests/release/check_release.sh|scripts/release.sh on a tagged copy of the tree, and its roads offline: the vcpkg registry (x64-linux, MinGW cross under Wine), the Conan remote (Conan's server on 127.0.0.1, MinGW create), the Debian source package"
  "fuzz|bash scripts/fuzz.sh ${FUZZ_SECONDS:-60}|clang's libFuzzer; each target for FUZZ_SECONDS (default 60)"
)

if [ "${1:-}" = --list ]; then
  for part in "${parts[@]}"; do
    IFS='|' read -r name _ needs <<<"$part"
    printf '%-18s %s\n' "$name" "$needs"
  done
  exit 0
fi
for wanted in "$@"; do
  printf '%s\n' "${parts[@]}" | grep -q "^$wanted|" ||
    { echo "No part '$wanted'; scripts/test.sh --list names them" >&2; exit 2; }
done

run() {
  local title=$1 start=$SECONDS
  shift
  echo "==== $title"
  "$@"
  echo "==== $title: $((SECONDS - start)) s"
}
run "packages" bash scripts/install-packages.sh $(cat scripts/build-packages.txt scripts/test-packages.txt)
# The schema test runs the editors' JSON language service under Node.js.
command -v npm > /dev/null || bash scripts/install-packages.sh nodejs npm

for part in "${parts[@]}"; do
  IFS='|' read -r name command _ <<<"$part"
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  read -ra words <<<"$command"
  run "$name" "${words[@]}"
done
