#!/usr/bin/env bash
# Runs ferrox's CMake checks with Kitware's CMake builds (the versions
# tests/cmake-versions pins) beside Debian's: the project's own configure
# with no diagnostic, against Debian's JsonCpp and against one built from
# Debian's source, then the installed package, the subproject, Meson and
# codegen checks, each under that CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
tools=$PWD/build/cmake-versions
mkdir -p "$tools"
cp tests/cmake-versions/package.json tests/cmake-versions/package-lock.json "$tools/"
npm ci --prefix "$tools" --no-audit --no-fund --loglevel=error
source_jsoncpp=$(bash scripts/build-deps.sh native)
for dir in "$tools"/node_modules/cmake-*; do
  version=${dir##*/cmake-}
  # npm links the programs of one package of a name only.
  chmod +x "$dir"/bin/*
  (
    export PATH=$dir/bin:$PATH
    [ "$(cmake --version | head -1)" = "cmake version $version" ] ||
      { echo "FAIL: $dir runs $(cmake --version | head -1)"; exit 1; }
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
    cmake --build "$build" -j2 --target ferrox quillet
    ctest --test-dir "$build" -L package --output-on-failure
  )
done
