#!/usr/bin/env bash
# build-archives.sh VERSION: the ready-built archives of release VERSION,
# built from its source archive in dist/ (scripts/release.sh makes it):
#   ferrox-VERSION-linux-x86_64.tar.gz   ferrox, which needs nothing but the
#                                        C library, and quillet's shared
#                                        library
#   ferrox-VERSION-linux-aarch64.tar.gz  the same for arm64 (Debian's cross
#                                        compiler)
#   ferrox-VERSION-windows-x86_64.zip    ferrox.exe, which needs no DLL, and
#                                        quillet's DLL (MinGW-w64)
# each with quillet's headers, the CMake package (find_package(ferrox) from
# the unpacked folder), ferrox.pc and quillet.pc, the manual page, the
# schema, LICENSE and CHANGELOG.md, and a .sha256 beside it. Both are built
# against JsonCpp 1.9.6 (vendored), as the vcpkg and Conan packages are.
# The same source archive gives the same bytes on machines with the same
# compilers: no build path reaches the binaries, and every file has the
# release commit's time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/helpers.sh

[ $# -eq 1 ] || { echo "usage: scripts/build-archives.sh VERSION" >&2; exit 2; }
version=$1
name=ferrox-$version
dist=$root/dist
refuse() { echo "build-archives: $*" >&2; exit 1; }
[ -f "$dist/$name.tar.gz" ] || refuse "no dist/$name.tar.gz: run scripts/release.sh $version first"
(cd "$dist" && sha256sum -c --quiet "$name.tar.gz.sha256") || refuse "dist/$name.tar.gz is not the release's"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Stripped as they are linked: strip would stamp a PE file with the time.
# Everything is built in the scratch folder, whose path the compiler is told
# to leave out of the code (a flag that cannot hold a space).
[[ $work != *[[:space:]]* ]] || refuse "the scratch folder '$work' has a space: set TMPDIR to a folder without one"
mkdir "$work/src"
tar xzf "$dist/$name.tar.gz" -C "$work/src"
src=$work/src/$name
epoch=$(python3 -c 'import sys, tarfile; print(tarfile.open(sys.argv[1]).next().mtime)' "$dist/$name.tar.gz")
maps=-ffile-prefix-map=$work=.

# package <platform> <toolchain>: built and installed into $work/<name>-<platform>.
package() {
  local platform=$1 toolchain=$src/cmake/toolchains/$2 deps stage=$work/$name-$1
  deps=$(FERROX_DEPS_DIR=$work/deps bash scripts/build-deps.sh "$platform" --jsoncpp 1.9.6 \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CXX_FLAGS="$maps")
  if ! { cmake -S "$src" -B "$work/build-$platform" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_CXX_FLAGS="$maps" \
      -DFERROX_BUILD_TESTS=OFF -DCMAKE_INSTALL_LIBDIR=lib \
      -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-s &&
    cmake --build "$work/build-$platform" -j"$(part_jobs)" &&
    cmake --install "$work/build-$platform" --prefix "$stage"; } > "$work/$platform.log" 2>&1; then
    refuse "the $platform build failed; the end of its log: $(tail -n 30 "$work/$platform.log")"
  fi
  cp "$src/LICENSE" "$src/CHANGELOG.md" "$stage/"
  # The modes a fresh unpack gives whatever the umask: programs and
  # libraries executable, the rest read-only for others.
  find "$stage" -type d -exec chmod 755 {} +
  find "$stage" -type f -exec chmod 644 {} +
  find "$stage/bin" "$stage/lib" -maxdepth 1 -type f \( -name 'ferrox*' -o -name '*.so*' -o -name '*.dll' \) \
    ! -name '*.pc' -exec chmod 755 {} +
  find "$stage" -exec touch -h -d "@$epoch" {} +
}

package linux-x86_64 linux-standalone.cmake
package linux-aarch64 linux-aarch64-standalone.cmake
package windows-x86_64 mingw-w64-x86_64.cmake

for platform in linux-x86_64 linux-aarch64; do
  (cd "$work" && tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=gnu \
    -cf - "$name-$platform" | gzip -n -9 > "$name-$platform.tar.gz")
done
(cd "$work" && find "$name-windows-x86_64" -type f | LC_ALL=C sort |
  TZ=UTC zip -q -X -D -9 "$name-windows-x86_64.zip" -@)
for archive in "$name-linux-x86_64.tar.gz" "$name-linux-aarch64.tar.gz" "$name-windows-x86_64.zip"; do
  (cd "$work" && sha256sum "$archive" > "$archive.sha256")
  mv "$work/$archive" "$work/$archive.sha256" "$dist/"
  echo "dist/$archive sha256 $(cut -d' ' -f1 "$dist/$archive.sha256")"
done
