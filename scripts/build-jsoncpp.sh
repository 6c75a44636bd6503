#!/usr/bin/env bash
# build-jsoncpp.sh <flavour> [cmake arguments...]
# Builds JsonCpp 1.9.5 from Debian's source package as a static library for
# another target or standard library, and prints the folder of its CMake
# package. The source is fetched once, through an apt configuration of this
# script's own, and each flavour's build is kept under build/deps.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=$1
shift
deps=$PWD/build/deps
source_dir=$deps/libjsoncpp-1.9.5
prefix=$deps/$flavour/jsoncpp

if [ ! -f "$source_dir/CMakeLists.txt" ]; then
  mkdir -p "$deps/apt/lists/partial"
  # Only source indexes, kept apart from the machine's own lists.
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$deps/apt/sources.list"
  apt=(-o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
       -o Dir::State::Lists="$deps/apt/lists" -o APT::Sandbox::User=root)
  apt-get "${apt[@]}" update -qq >&2
  (cd "$deps" && apt-get "${apt[@]}" source -qq libjsoncpp >&2)
  [ -f "$source_dir/CMakeLists.txt" ] || { echo "Debian no longer has JsonCpp 1.9.5" >&2; exit 1; }
fi

if [ ! -f "$prefix/.built" ] || [ "$prefix/.built" -ot "$0" ]; then
  rm -rf "$prefix" "$deps/$flavour/jsoncpp-build"
  cmake -S "$source_dir" -B "$deps/$flavour/jsoncpp-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF "$@" > /dev/null
  cmake --build "$deps/$flavour/jsoncpp-build" -j2 > /dev/null
  cmake --install "$deps/$flavour/jsoncpp-build" > /dev/null
  touch "$prefix/.built"
fi
dirname "$(find "$prefix" -name jsoncppConfig.cmake | head -n 1)"
