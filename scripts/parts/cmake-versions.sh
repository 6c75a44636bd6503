#!/usr/bin/env bash
# part: the CMake checks again with Kitware's CMake 3.31.1 and 4.3.1 (npm, pinned in `tests/cmake-versions/`), and with Debian 11's CMake 3.18.4 in a Debian 11 root (mmdebstrap)
# Runs ferrox's CMake checks with Kitware's CMake builds (the versions
# tests/cmake-versions pins) beside Debian's: the project's own configure
# with no diagnostic, against Debian's JsonCpp and against one built from
# Debian's source, then the installed package, the subproject, Meson and
# codegen checks, each under that CMake; then the oldest CMake declared,
# Debian 11's, in a root of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/cmake-versions.packages >&2
source_jsoncpp=$(bash scripts/build-deps.sh native)
versions=$(node -e 'console.log(Object.keys(require("./tests/cmake-versions/package.json").dependencies).map(n => n.slice(6)).join(" "))')
for version in $versions; do
  bin=$(bash scripts/kitware-cmake.sh "$version")
  (
    export PATH=$bin:$PATH
    echo "== CMake $version"
    build=build/cmake-$version
    rm -rf "$build" "$build-source-jsoncpp"
    bash scripts/strict-configure.sh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DFERROX_WERROR=ON > "$build.configure.log" || { cat "$build.configure.log"; exit 1; }
    bash scripts/strict-configure.sh -S . -B "$build-source-jsoncpp" -G Ninja \
      -DFERROX_BUILD_TESTS=OFF -DCMAKE_PREFIX_PATH="$source_jsoncpp" \
      > "$build.configure.log" || { cat "$build.configure.log"; exit 1; }
    grep -q "^jsoncpp_DIR:PATH=$source_jsoncpp/" "$build-source-jsoncpp/CMakeCache.txt" ||
      { echo "FAIL: the JsonCpp built from source was not the one found"; exit 1; }
    # What the package checks use; the unit tests ran with Debian's CMake.
    cmake --build "$build" -j"$(part_jobs)" --target ferrox quillet
    ctest --test-dir "$build" -L package --output-on-failure
  )
done
bash tests/cmake-versions/check_debian11_cmake.sh
