#!/usr/bin/env bash
# check_vcpkg_release.sh <released repository>: ferrox from the release's
# vcpkg git registry, offline, as a module author takes it: the README's
# vcpkg-configuration.json names that registry (file://) for ferrox and a
# stand-in of vcpkg's own registry for the rest; the example module builds
# for x64-linux, and cross for x64-mingw-dynamic with the MinGW-w64 posix
# compilers and the README's toolchain, where the host triplet's ferrox runs
# and the module's host loads it under Wine. The factories are the bytes of
# a plain build. A fresh module restores ferrox from the binary cache; after
# a changed release the package is built again, not restored.
set -euo pipefail
repo=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
. scripts/helpers.sh
bash scripts/install-packages.sh --list scripts/parts/release.packages >&2
work=$(mktemp -d)
trap 'WINEPREFIX=$work/wine /usr/lib/wine/wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT
reference_factories "$work/reference.cpp"

# JsonCpp from the asset cache; ferrox's archive from the URL its port names.
vcpkg_offline "$work"
# The win32 compilers may be the system's alternative; the triplet's ports
# must be built with the posix ones, as the module is.
mingw_posix_bin "$work/mingw-posix"
export PATH=$work/mingw-posix:$PATH

# vcpkg's own registry as a git registry: offline, the vendored root has no
# history to take a baseline from.
default_baseline=$(python3 scripts/vcpkg_registry.py "$work/default-registry" \
  "$VCPKG_ROOT/ports/jsoncpp" "$VCPKG_ROOT/ports/vcpkg-cmake" "$VCPKG_ROOT/ports/vcpkg-cmake-config")

# module_tree <name> <registry>: the example with the README's vcpkg.json,
# vcpkg-configuration.json and find_package, in $work/<name>.
module_tree() {
  local name=$1 registry=$2 dir=$work/$1
  rm -rf "$dir"
  cp -r examples/greeter "$dir"
  readme_snippet README.md vcpkg.json > "$dir/vcpkg.json"
  readme_snippet README.md vcpkg-configuration.json | python3 -c '
import json, sys
config = json.load(sys.stdin)
config["default-registry"] = {"kind": "git", "repository": "file://" + sys.argv[1],
                              "baseline": sys.argv[2]}
config["registries"][0].update(repository="file://" + sys.argv[3], baseline=sys.argv[4])
json.dump(config, sys.stdout, indent=2)' "$work/default-registry" "$default_baseline" \
    "$registry" "$(git -C "$registry" rev-parse HEAD)" > "$dir/vcpkg-configuration.json"
  use_readme_find_package README.md "$dir/CMakeLists.txt" "vcpkg find_package"
}

# What every configure of a module adds: this check's own folders.
module_options=(-DCMAKE_BUILD_TYPE=Release -DTAVORIN_INCLUDE_DIR="$source/tests/support/framework"
  -DVCPKG_INSTALL_OPTIONS="--x-buildtrees-root=$work/buildtrees;--x-packages-root=$work/packages")

# module <name> <registry> <triplet> [cmake arguments...]: that module
# configured.
module() {
  local name=$1 registry=$2 triplet=$3 dir=$work/$1
  shift 3
  module_tree "$name" "$registry"
  cmake -S "$dir" -B "$dir/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$VCPKG_ROOT/scripts/buildsystems/vcpkg.cmake" \
    -DVCPKG_TARGET_TRIPLET="$triplet" "${module_options[@]}" \
    "$@" > "$dir/configure.log" 2>&1 || fail "$name: configure: $(cat "$dir/configure.log")"
  expect_host_ferrox "$name"
}

expect_host_ferrox() {  # module name
  local name=$1 dir=$work/$1
  # With Ninja, or with Makefiles as the README's configure line leaves it,
  # which name it from the build folder.
  grep -rqsE --include=build.ninja --include=build.make \
    "(^|[[:space:]]|$dir/build/)vcpkg_installed/x64-linux/tools/ferrox/ferrox --manifest" "$dir/build" ||
    fail "$name: the host triplet's ferrox does not run: $(grep -rs --include=build.ninja --include=build.make -- '--manifest' "$dir/build")"
  echo "$name: ferrox that runs: build/vcpkg_installed/x64-linux/tools/ferrox/ferrox"
}

# What vcpkg did with ferrox in a module's configure: built or restored.
ferrox_was() {
  if grep -qE '^Building ferrox(\[[^]]*\])?:x64-linux' "$1"; then echo built
  elif grep -q 'Restored' "$1" && ! grep -qE '^Building ferrox' "$1"; then echo restored
  else echo "neither: $(cat "$1")"; fi
}

registry=$repo/dist/vcpkg-registry
echo "== same triplet: x64-linux"
start=$SECONDS
# The README's configure line as written, run in the module's folder, this
# check's folders added after it.
module_tree same "$registry"
configure=$(readme_commands README.md "vcpkg configure")
(cd "$work/same" && bash -c "$configure"' "$@"' _ "${module_options[@]}") > "$work/same/configure.log" 2>&1 ||
  fail "same: the README's configure: $(cat "$work/same/configure.log")"
expect_host_ferrox same
echo "configure (vcpkg install): $((SECONDS - start)) s"
[ "$(ferrox_was "$work/same/configure.log")" = built ] || fail "ferrox: $(ferrox_was "$work/same/configure.log")"
cmp -s "$work/downloads/ferrox-$(cat VERSION).tar.gz" "$repo/dist/ferrox-$(cat VERSION).tar.gz" ||
  fail "same: the port did not download the release archive"
expect_example_module same "$work/same" "$work/same/build" "$work/reference.cpp"

echo "== cross: x64-mingw-dynamic from x64-linux"
start=$SECONDS
# The README's configure line as written, run in the module's folder, this
# check's folders added after it.
module_tree cross "$registry"
readme_snippet README.md "mingw toolchain" > "$work/cross/mingw.cmake"
configure=$(readme_commands README.md "vcpkg cross configure")
(cd "$work/cross" && bash -c "$configure"' "$@"' _ \
  "${module_options[@]}") > "$work/cross/configure.log" 2>&1 ||
  fail "cross: configure: $(cat "$work/cross/configure.log")"
expect_host_ferrox cross
echo "configure (vcpkg install): $((SECONDS - start)) s"
log=$(cmake --build "$work/cross/build" 2>&1) || fail "cross: build: $log"
installed=$work/cross/build/vcpkg_installed/x64-mingw-dynamic
for binary in "$work/cross/build/greeter.dll" "$work/cross/build/greeter_host.exe" "$installed/bin/libquillet.dll"; do
  x86_64-w64-mingw32-objdump -f "$binary" | grep 'file format pei-x86-64' > /dev/null || fail "$binary is not PE32+"
done
cmp "$work/reference.cpp" "$work/cross/build/greeter_factories.cpp" || fail "cross: the factories differ from a plain build's"
run_greeter_under_wine cross "$work/cross/build" "$installed/bin" "$work/wine"
echo "cross: PE32+ module and host, factories identical, the host loads the module under Wine"

echo "== arm64: arm64-linux from x64-linux"
start=$SECONDS
# The README's configure line and toolchain file as written, this check's
# folders after it; the host runs through qemu-user.
module_tree arm64 "$registry"
readme_snippet README.md "arm64 toolchain" > "$work/arm64/arm64.cmake"
configure=$(readme_commands README.md "vcpkg arm64 configure")
(cd "$work/arm64" && bash -c "$configure"' "$@"' _ "${module_options[@]}") > "$work/arm64/configure.log" 2>&1 ||
  fail "arm64: configure: $(cat "$work/arm64/configure.log")"
expect_host_ferrox arm64
echo "configure (vcpkg install): $((SECONDS - start)) s"
log=$(cmake --build "$work/arm64/build" 2>&1) || fail "arm64: build: $log"
for binary in "$work/arm64/build/greeter.so" "$work/arm64/build/greeter_host"; do
  aarch64-linux-gnu-readelf -h "$binary" | grep "Machine: *AArch64" > /dev/null || fail "$binary is not arm64's"
done
cmp "$work/reference.cpp" "$work/arm64/build/greeter_factories.cpp" || fail "arm64: the factories differ from a plain build's"
enable_qemu_binfmt aarch64
output=$(as_target aarch64-linux-gnu "$work/arm64/build/greeter_host" 2>&1) ||
  fail "arm64: the host failed under qemu: $output"
expect_greeter_output arm64 "$output"
echo "arm64: module and host of arm64, factories identical, the host loads the module under qemu"

echo "== the binary cache and a changed release"
rm -rf "$work/buildtrees" "$work/packages"
module cached "$registry" x64-linux
[ "$(ferrox_was "$work/cached/configure.log")" = restored ] ||
  fail "a fresh module of the same release: ferrox $(ferrox_was "$work/cached/configure.log")"
echo "the same release: ferrox restored from the binary cache"
changed=$work/changed/ferrox
git clone -q "$repo" "$changed"
echo "A changed release." >> "$changed/README.md"
git -C "$changed" -c user.name=release-check -c user.email=release@ferrox.invalid commit -qam "changed"
git -C "$changed" tag -f "v$(cat VERSION)" > /dev/null
(cd "$changed" && bash scripts/release.sh "$(cat VERSION)") > "$work/changed.log" 2>&1 ||
  fail "the changed release: $(cat "$work/changed.log")"
module rebuilt "$changed/dist/vcpkg-registry" x64-linux
[ "$(ferrox_was "$work/rebuilt/configure.log")" = built ] ||
  fail "a changed release: ferrox $(ferrox_was "$work/rebuilt/configure.log")"
echo "a changed release: ferrox built again, not restored"
echo "vcpkg registry check passed"
