#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the prefix, and builds the
# example module against it with each generator: the host must load the
# module, a second build must do nothing, and editing the manifest or
# replacing ferrox must regenerate. Then packages the tree with cpack.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/stage" > /dev/null
mv "$work/stage" "$work/prefix"  # the tree must not depend on where it was installed
prefix=$work/prefix
for file in bin/ferrox lib/libquillet.so lib/libquillet.so.1 lib/libquillet.so.1.0.0 \
    include/tavorin/logservice/LogService.hpp lib/cmake/ferrox/ferroxConfig.cmake \
    lib/cmake/ferrox/ferroxConfigVersion.cmake lib/cmake/ferrox/ferroxTargets.cmake \
    lib/cmake/ferrox/FerroxAddFactories.cmake lib/pkgconfig/quillet.pc \
    share/man/man1/ferrox.1 share/ferrox/ferrox-manifest-v1.schema.json; do
  [ -e "$prefix/$file" ] || fail "installed tree lacks $file"
done
include_dir=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags-only-I quillet | sed 's/^-I//; s/ *$//')
[ "$(realpath "$include_dir")" = "$prefix/include" ] || fail "pkg-config include dir '$include_dir'"
PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --libs quillet | grep -q -- -lquillet \
  || fail "pkg-config gives no -lquillet"

for generator in Ninja "Unix Makefiles"; do
  echo "== $generator"
  rm -rf "$work/src" "$work/bin"
  cp -r "$source/examples/greeter" "$work/src"
  cmake -S "$work/src" -B "$work/bin" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
    -DTAVORIN_INCLUDE_DIR="$source/tests/support/framework" > /dev/null
  build_log() { cmake --build "$work/bin" -j2 2>&1; }

  first=$(build_log)
  grep -q "Generating component factories of greeter" <<<"$first" || fail "first build: $first"
  output=$("$work/bin/greeter_host")
  grep -q "demo_Greeter: impl=demo::Greeter services=\[demo::IGreeter,demo::IPolite\]" \
    <<<"$output" || fail "host printed: $output"

  second=$(build_log)
  if grep -Eq "Generating|Building|Linking" <<<"$second"; then fail "second build did work: $second"; fi

  sleep 1  # a coarse file clock must see the edit as newer
  printf '\n' >> "$work/src/greeter.manifest.json"
  third=$(build_log)
  grep -q "Generating component factories of greeter" <<<"$third" || fail "manifest edit: $third"

  sleep 1
  touch "$prefix/bin/ferrox"
  fourth=$(build_log)
  grep -q "Generating component factories of greeter" <<<"$fourth" || fail "new ferrox: $fourth"
  fifth=$(build_log)
  if grep -Eq "Generating|Building|Linking" <<<"$fifth"; then fail "build after rerun did work: $fifth"; fi
done

echo "== cpack"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > /dev/null)
deb=$(ls "$work"/deb/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/ferrox ./usr/lib/libquillet.so.1.0.0 ./usr/lib/cmake/ferrox/ferroxConfig.cmake \
    ./usr/share/man/man1/ferrox.1; do
  grep -q " $file" <<<"$contents" || fail "package lacks $file"
done
echo "package check passed"
