#!/usr/bin/env bash
# check_debian11_cmake.sh: the CMake checks under the oldest CMake ferrox
# declares, Debian 11's 3.18.4, in a clean Debian 11 root (mmdebstrap, as
# root): ferrox built with it against JsonCpp 1.9.5 (Debian 11's own is
# 1.9.4), then the installed package with each generator, a toolchain
# file's plain FERROX_EXECUTABLE, an emulator and the build host's ferrox
# when cross-compiling, and ferrox as a subproject. Up to 3.20 a cache
# entry set over a plain variable of the same name hides it (policy
# CMP0126), which no later CMake shows. Debian 11's Meson is too old for the
# consumer; the Meson road is checked on Debian 12.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/scripts/helpers.sh"
work=$(mktemp -d)
cleanup() { as_root rm -rf "$work"; }
trap cleanup EXIT

# The vendored archive, its hash checked, wherever the project keeps them.
jsoncpp=$(vendored_archive jsoncpp-1.9.5.tar.gz) || fail "no JsonCpp 1.9.5 archive"
# The machine's own Debian mirror, with Debian 11's suite.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}
root=$work/root
as_root mmdebstrap --quiet --variant=minbase \
  --include=cmake,g++,ninja-build,make,pkg-config,git,ca-certificates \
  bullseye "$root" "deb $mirror bullseye main" > "$work/root.log" 2>&1 ||
  fail "mmdebstrap: $(cat "$work/root.log")"
as_root mkdir -p "$root/src/ferrox" "$root/src/jsoncpp"
copy_tree "$source" "$work/tree"
as_root cp -a "$work/tree/." "$root/src/ferrox"
as_root tar -xzf "$jsoncpp" -C "$root/src/jsoncpp" --strip-components=1

in_root "$root" '
  mkdir -p /build
  cmake --version | head -1
  cmake -S /src/jsoncpp -B /build/jsoncpp -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DCMAKE_INSTALL_PREFIX=/opt/jsoncpp > /build/jsoncpp.log 2>&1 || { cat /build/jsoncpp.log; exit 1; }
  cmake --build /build/jsoncpp > /dev/null
  cmake --install /build/jsoncpp > /dev/null
  export CMAKE_PREFIX_PATH=/opt/jsoncpp
  cd /src/ferrox
  bash scripts/strict-configure.sh -S . -B /build/ferrox -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFERROX_BUILD_TESTS=OFF -DFERROX_WERROR=ON > /build/configure.log 2>&1 ||
    { cat /build/configure.log; exit 1; }
  cmake --build /build/ferrox > /dev/null
  bash tests/package/check_package.sh /build/ferrox /src/ferrox --without-meson
  bash tests/package/check_subproject.sh /src/ferrox
'
echo "CMake checks passed on Debian 11's CMake"
