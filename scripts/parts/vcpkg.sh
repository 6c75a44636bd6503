#!/usr/bin/env bash
# part: the overlay port, offline: `vcpkg install`, a manifest-mode module, the binary cache
# ferrox through vcpkg, offline, as a module author takes it: the overlay
# port installs in classic mode; then the example module, in manifest mode
# with vcpkg's toolchain file, declares ferrox as a plain dependency, a host
# dependency or both, with host and target triplets alike (x64-linux) and
# different (target x64-linux-dynamic): the factories are the bytes of a
# plain build, the module loads, the host triplet's ferrox is the one that
# runs, and a bad manifest fails the build with ferrox's own message. A
# second build of a fresh tree restores every package from the binary cache.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
bash scripts/install-packages.sh --list scripts/parts/vcpkg.packages >&2
. scripts/helpers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

reference_factories "$work/reference.cpp"

# Offline: sources from the asset cache only, packages from and to a binary
# cache of this run's own.
vcpkg_offline "$work" ";x-block-origin"
# Nothing of the tree's builds goes into the port's source.
copy_tree "$source" "$work/ferrox"
ports=$work/ferrox/ports
roots=(--x-buildtrees-root="$work/buildtrees" --x-packages-root="$work/packages")

echo "== vcpkg install (classic mode)"
start=$SECONDS
log=$(vcpkg install ferrox --overlay-ports="$ports" --x-install-root="$work/classic" \
  "${roots[@]}" 2>&1) || fail "vcpkg install: $log"
echo "first install: $((SECONDS - start)) s"
installed=$work/classic/x64-linux
for file in tools/ferrox/ferrox lib/libquillet.so share/ferrox/ferroxConfig.cmake \
    share/ferrox/FerroxAddFactories.cmake share/ferrox/copyright share/ferrox/usage \
    include/tavorin/logservice/LogService.hpp lib/pkgconfig/ferrox.pc debug/lib/libquillet.so; do
  [ -e "$installed/$file" ] || fail "vcpkg installed no $file: $(cd "$installed" && find . | sort)"
done
[ ! -e "$installed/bin/ferrox" ] || fail "ferrox is installed outside tools/ferrox"
[ ! -e "$installed/debug/bin/ferrox" ] ||
  fail "ferrox is installed outside tools/ferrox"
cmp -s LICENSE "$installed/share/ferrox/copyright" || fail "copyright is not the LICENSE file"
tool=$(PKG_CONFIG_PATH=$installed/lib/pkgconfig pkg-config --variable=ferrox ferrox)
[ "$(realpath "$tool")" = "$installed/tools/ferrox/ferrox" ] || fail "ferrox.pc names '$tool'"

# module <name> <dependency JSON> <target triplet> [cmake arguments...]: the
# example as a vcpkg manifest-mode project, configured and built; the README's
# snippets are its vcpkg.json and its find_package.
module() {
  local name=$1 dependency=$2 triplet=$3
  shift 3
  local dir=$work/$name
  rm -rf "$dir"
  cp -r examples/greeter "$dir"
  readme_snippet README.md vcpkg.json | sed "s|\"ferrox\"|$dependency|" > "$dir/vcpkg.json"
  use_readme_find_package README.md "$dir/CMakeLists.txt" "vcpkg find_package"
  cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$VCPKG_ROOT/scripts/buildsystems/vcpkg.cmake" \
    -DVCPKG_TARGET_TRIPLET="$triplet" -DVCPKG_OVERLAY_PORTS="$ports" \
    -DTAVORIN_INCLUDE_DIR="$source/tests/support/framework" \
    -DVCPKG_INSTALL_OPTIONS="--x-buildtrees-root=$work/buildtrees;--x-packages-root=$work/packages" \
    "$@" > "$dir/configure.log" 2>&1 || fail "$name: configure: $(cat "$dir/configure.log")"
}

# check_module <name> <target triplet>: builds it with the target triplet's
# ferrox made unrunnable, where it differs from the host's.
check_module() {
  local name=$1 triplet=$2 dir=$work/$1
  local target_tool=$dir/build/vcpkg_installed/$triplet/tools/ferrox/ferrox
  local host_tool=$dir/build/vcpkg_installed/x64-linux/tools/ferrox/ferrox
  [ -x "$host_tool" ] || fail "$name: no host ferrox at $host_tool"
  if [ "$triplet" != x64-linux ] && [ -e "$target_tool" ]; then
    printf '#!/bin/sh\necho "the target triplet'"'"'s ferrox ran" >&2\nexit 1\n' > "$target_tool"
  fi
  grep -q "$host_tool --manifest" "$dir/build/build.ninja" ||
    fail "$name: the host triplet's ferrox does not run: $(grep -- '--manifest' "$dir/build/build.ninja")"
  expect_example_module "$name" "$dir" "$dir/build" "$work/reference.cpp"
}

declare -A dependencies=(
  [plain]='"ferrox"'
  [host]='{ "name": "ferrox", "host": true }'
  [both]='"ferrox", { "name": "ferrox", "host": true }'
)
for triplets in "x64-linux|same" "x64-linux-dynamic|different"; do
  IFS='|' read -r triplet kind <<<"$triplets"
  for how in plain host both; do
    name=$how-$kind
    echo "== $name triplets: ferrox as a $how dependency, target $triplet"
    start=$SECONDS
    host_triplet=()
    [ "$kind" = different ] && host_triplet=(-DVCPKG_HOST_TRIPLET=x64-linux)
    module "$name" "${dependencies[$how]}" "$triplet" "${host_triplet[@]}"
    echo "configure (vcpkg install): $((SECONDS - start)) s"
    check_module "$name" "$triplet"
  done
done

echo "== the binary cache restores every package"
rm -rf "$work/buildtrees" "$work/packages"
start=$SECONDS
module cached '"ferrox", { "name": "ferrox", "host": true }' x64-linux-dynamic -DVCPKG_HOST_TRIPLET=x64-linux
echo "second build's configure: $((SECONDS - start)) s"
planned=$(sed -n '/will be built and installed:/,/^[^ ]/p' "$work/cached/configure.log" | grep -cE '^ +\* |^ +[a-z]')
restored=$(sed -nE 's/.*Restored ([0-9]+) package.*/\1/p' "$work/cached/configure.log" | head -1)
[ "${restored:-0}" -eq "$planned" ] ||
  fail "restored ${restored:-no} of $planned packages: $(cat "$work/cached/configure.log")"
echo "restored all $restored packages from the binary cache"
! grep -qE "^Building [a-z-]+(\[[^]]*\])?:" "$work/cached/configure.log" ||
  fail "a package was built again: $(grep -E '^Building' "$work/cached/configure.log")"
check_module cached x64-linux-dynamic
echo "vcpkg check passed"
