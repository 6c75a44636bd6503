#!/usr/bin/env bash
# build-deps.sh <flavour> [--googletest] [cmake arguments...]
# Builds JsonCpp 1.9.5 from Debian's source package as a static library for
# another target or standard library (and GoogleTest from Debian's source in
# /usr/src/googletest, when asked), and prints the prefix to find their CMake
# packages in. The JsonCpp source is fetched once, through an apt
# configuration of this script's own; each flavour's builds are kept under
# build/deps, so a second run is quick.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=$1
shift
googletest=false
if [ "${1:-}" = --googletest ]; then
  googletest=true
  shift
fi
deps=$PWD/build/deps
source_dir=$deps/libjsoncpp-1.9.5
prefix=$deps/$flavour/install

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

# build <name> <source> [cmake arguments...]: configure, build and install
# into the prefix once.
build() {
  local name=$1 source=$2
  shift 2
  local stamp=$prefix/.$name-built work=$deps/$flavour/$name-build
  [ -f "$stamp" ] && [ "$stamp" -nt "$0" ] && return
  rm -rf "$work"
  cmake -S "$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > /dev/null
  cmake --build "$work" -j2 > /dev/null
  cmake --install "$work" > /dev/null
  touch "$stamp"
}
build jsoncpp "$source_dir" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
  -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF "$@"
if $googletest; then
  build googletest /usr/src/googletest -DBUILD_GMOCK=OFF "$@"
fi
echo "$prefix"
