#!/usr/bin/env bash
# build-deps.sh <flavour> [--jsoncpp VERSION] [--googletest] [cmake arguments...]
# Builds JsonCpp as a static library for another target, standard library or
# version (and GoogleTest from Debian's source in /usr/src/googletest, when
# asked), and prints the prefix to find their CMake packages in. JsonCpp
# 1.9.5 (the default) is Debian's source package, fetched once from the deb-src
# counterparts of this machine's own apt sources; later versions are the
# archives pinned in scripts/third-party.lock. Each flavour's builds are kept
# under build/deps (or FERROX_DEPS_DIR), so a second run is quick; a failed
# one shows the end of its log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/helpers.sh
# Parts that run at once share build/deps (and Debian's JsonCpp source).
hold_lock deps
flavour=$1
shift
version=1.9.5
googletest=false
while [ $# -gt 0 ]; do
  case $1 in
    --jsoncpp) version=$2; shift 2 ;;
    --googletest) googletest=true; shift ;;
    *) break ;;
  esac
done
deps=${FERROX_DEPS_DIR:-$PWD/build/deps}
prefix=$deps/$flavour/install

# Writes a deb-src entry for every deb entry of the machine's apt sources
# (one-line and deb822 files alike), so mirrors and keys stay the machine's.
source_lists() {
  local out=$1 file
  : > "$out/sources.list"
  mkdir -p "$out/sources.list.d"
  rm -f "$out/sources.list.d"/*
  [ -f /etc/apt/sources.list ] &&
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list > "$out/sources.list"
  for file in /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" \
      > "$out/sources.list.d/${file##*/}"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed -E 's/^(Types:.*[[:space:]])deb([[:space:]]|$)/\1deb-src\2/; s/^Types:[[:space:]]*deb([[:space:]]|$)/Types: deb-src\1/' \
      "$file" > "$out/sources.list.d/${file##*/}"
  done
  grep -rqE '^(deb-src|Types:.*deb-src)' "$out/sources.list" "$out/sources.list.d" ||
    { echo "The machine's apt sources (/etc/apt/sources.list, sources.list.d) have no deb entry" >&2; return 1; }
}

if [ "$version" = 1.9.5 ]; then
  source_dir=$deps/libjsoncpp-1.9.5
  if [ ! -f "$source_dir/CMakeLists.txt" ]; then
    mkdir -p "$deps/apt/lists/partial"
    source_lists "$deps/apt"
    apt=(-o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts="$deps/apt/sources.list.d"
         -o Dir::State::Lists="$deps/apt/lists" -o APT::Sandbox::User=root)
    # A source without source indexes (a third-party deb-only repository)
    # only warns; what counts is that JsonCpp's source arrives.
    apt-get "${apt[@]}" update -qq >&2 || true
    (cd "$deps" && apt-get "${apt[@]}" source -qq libjsoncpp >&2) || true
    [ -f "$source_dir/CMakeLists.txt" ] ||
      { echo "JsonCpp 1.9.5's source did not come from the machine's apt sources (is Debian 12's deb-src reachable?)" >&2; exit 1; }
  fi
else
  source_dir=$deps/src/jsoncpp-$version
  unpack_vendored "jsoncpp-$version.tar.gz" "$source_dir"
fi

# build <name> <source> [cmake arguments...]: configure, build and install
# into the prefix once.
build() {
  local name=$1 source=$2
  shift 2
  local stamp=$prefix/.$name-built work=$deps/$flavour/$name-build
  local want
  want="$source $* $(sha256sum < scripts/build-deps.sh | cut -d' ' -f1)"
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && return
  rm -rf "$work"
  mkdir -p "$work"
  { cmake -S "$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$work" -j"${FERROX_JOBS:-$(nproc)}" &&
    cmake --install "$work"; } > "$work/build.log" 2>&1 ||
    { echo "Building $name from $source failed; the end of $work/build.log:" >&2
      tail -n 40 "$work/build.log" >&2; exit 1; }
  echo "$want" > "$stamp"
}
build jsoncpp "$source_dir" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
  -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON "$@"
if $googletest; then
  build googletest /usr/src/googletest -DBUILD_GMOCK=OFF "$@"
fi
echo "$prefix"
