#!/usr/bin/env bash
# check_subproject.sh <source>: takes ferrox into the consumer project as a
# subproject, through add_subdirectory and through FetchContent from a local
# git repository, with each generator, and checks that it keeps out of the
# parent's way: configure needs no GoogleTest and gives no diagnostic, none of
# ferrox's tests is built or listed, the parent's install holds nothing of
# ferrox unless asked, and no package configuration is written. The modules
# are compiled with strict warnings as errors, load, and a second build or a
# switch between configurations reruns nothing.
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/scripts/helpers.sh"

# The tree as it stands, committed and tagged as a release would be.
repo="$work/ferrox repo"
copy_tree "$source" "$repo"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=ferrox -c user.email=ferrox@example.invalid commit -qm tree
git -C "$repo" tag v1.0.0

src="$work/con sumer/src"
mkdir -p "$work/con sumer"
cp -r "$source/tests/package/consumer" "$src"

strict="-Wall -Wextra -Wpedantic -Wmissing-declarations -Werror"
for way in subdirectory fetch; do
  from=$repo
  [ $way = subdirectory ] && from=$source
  for generator in Ninja "Unix Makefiles" "Ninja Multi-Config"; do
    echo "== $way, $generator"
    bin="$work/con sumer/bin"
    rm -rf "$bin" "$work/installed"
    configure "$src" "$bin" "$generator" -DFERROX_FROM=$way -DFERROX_SOURCE="$from" \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="$strict" --no-warn-unused-cli
    configs=(Debug)
    [ "$generator" = "Ninja Multi-Config" ] && configs=(Debug Release Debug Release)
    first=true
    for config in "${configs[@]}"; do
      log=$(cmake --build "$bin" --config "$config" -j"${FERROX_JOBS:-$(nproc)}" 2>&1) || fail "$config build: $log"
      if [ $first = true ] || [ ! -e "$bin/$config.built" ]; then
        [ "$(generated "$log")" = "alpha beta" ] || fail "$config build generated: $log"
        touch "$bin/$config.built"
      else
        expect_work "switch back to $config" "$log" "" ""
      fi
      first=false
    done
    log=$(cmake --build "$bin" --config Debug -j2 2>&1) || fail "second build: $log"
    expect_work "second build" "$log" "" ""
    out=$bin
    [ "$generator" = "Ninja Multi-Config" ] && out=$bin/Debug
    dir() { [ "$generator" = "Ninja Multi-Config" ] && echo "$bin/$1/Debug" || echo "$bin/$1"; }
    expect_modules_load "$out/host" "$(dir alpha)" "$(dir beta)"

    [ -z "$(find "$bin" -name '*_tests' -type f)" ] || fail "ferrox's tests were built"
    [ -z "$(find "$bin" -name 'CPack*Config.cmake')" ] || fail "ferrox wrote a package configuration"
    listed=$(cd "$bin" && ctest -N -C Debug)
    grep -q "^Total Tests: 1$" <<<"$listed" || fail "ctest lists: $listed"
    cmake --install "$bin" --config Debug --prefix "$work/installed" > /dev/null
    [ -z "$(find "$work/installed" -type f 2>/dev/null)" ] ||
      fail "the parent's install holds $(find "$work/installed" -type f)"
  done
done

# A parent may still ask for the install.
configure "$src" "$bin" "$generator" -DFERROX_INSTALL=ON
cmake --install "$bin" --config Debug --prefix "$work/installed" > /dev/null
[ -x "$work/installed/bin/ferrox" ] || fail "FERROX_INSTALL=ON installed no ferrox"
echo "subproject check passed"
