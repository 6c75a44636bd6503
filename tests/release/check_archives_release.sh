#!/usr/bin/env bash
# check_archives_release.sh <released repository>: the ready-built archives of its
# release, as a module author takes them: built twice, in the repository and
# in a clone at another path (with a space) under another umask, the same
# bytes; the Linux ferrox needs only the C library, and in a clean Debian
# root without JsonCpp the example module builds through find_package(ferrox)
# from the unpacked archive and its host loads it, for x86-64 and, in an
# arm64 root run through qemu-user, for arm64; the Windows archive: the
# example built against it with MinGW-w64, its host loading the module under
# Wine with no DLL but the archive's.
set -euo pipefail
repo=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
. scripts/helpers.sh
version=$(cat VERSION)
name=ferrox-$version
work=$(mktemp -d)
trap 'WINEPREFIX=$work/wine /usr/lib/wine/wineserver -k 2> /dev/null || true; as_root rm -rf "$work"' EXIT
reference_factories "$work/reference.cpp"
FERROX_VENDOR_DIR=$(dirname "$(vendored_archive jsoncpp-1.9.6.tar.gz)")
export FERROX_VENDOR_DIR

echo "== the archives, twice"
(cd "$repo" && bash scripts/build-archives.sh "$version") > "$work/one.log" 2>&1 ||
  fail "build-archives: $(cat "$work/one.log")"
cat "$work/one.log"
other="$work/an other/ferrox"
git clone -q "$repo" "$other"
git -C "$other" checkout -q "v$version"
mkdir "$other/dist"
cp "$repo/dist/$name.tar.gz" "$repo/dist/$name.tar.gz.sha256" "$other/dist/"
(cd "$other" && umask 077 && bash scripts/build-archives.sh "$version") > "$work/two.log" 2>&1 ||
  fail "build-archives at another path: $(cat "$work/two.log")"
for archive in "$name-linux-x86_64.tar.gz" "$name-linux-aarch64.tar.gz" "$name-windows-x86_64.zip"; do
  (cd "$repo/dist" && sha256sum -c --quiet "$archive.sha256") || fail "$archive does not match its .sha256"
  cmp -s "$repo/dist/$archive.sha256" "$other/dist/$archive.sha256" ||
    fail "two builds of $archive differ: $(cat "$repo/dist/$archive.sha256" "$other/dist/$archive.sha256")"
  echo "$archive: the same sha256 from both: $(cut -d' ' -f1 "$repo/dist/$archive.sha256")"
done

echo "== Linux: ferrox needs only the C library"
mkdir "$work/linux"
tar xzf "$repo/dist/$name-linux-x86_64.tar.gz" -C "$work/linux"
unpacked=$work/linux/$name-linux-x86_64
# glibc's own: the C and maths libraries, the dynamic loader and the kernel's
# vDSO.
libraries=$( (objdump -p "$unpacked/bin/ferrox" | awk '$1 == "NEEDED" { print $2 }'
  ldd "$unpacked/bin/ferrox" | awk '{ print $1 }') | LC_ALL=C sort -u | xargs)
for library in $libraries; do
  case $library in
    libc.so.6 | libm.so.6 | ld-linux-x86-64.so.2 | /lib64/ld-linux-x86-64.so.2 | linux-vdso.so.1) ;;
    *) fail "ferrox needs $library: $(ldd "$unpacked/bin/ferrox")" ;;
  esac
done
echo "ferrox needs: $libraries"

echo "== Linux: the example module in a clean Debian root, through find_package(ferrox)"
start=$SECONDS
clean_root "$work/root" cmake,g++,make > "$work/root.log" 2>&1 || fail "mmdebstrap: $(cat "$work/root.log")"
echo "clean root (cmake, g++, make): $((SECONDS - start)) s"
# The example module as it lies in a checkout, the framework's stand-in
# where its CMakeLists.txt looks by default, the archive and its .sha256 in
# the module's folder.
module=/work/examples/greeter
as_root mkdir -p "$work/root/work/examples" "$work/root/work/tests/support"
as_root cp -r examples/greeter "$work/root/work/examples/"
as_root cp -r tests/support/framework "$work/root/work/tests/support/"
as_root cp "$repo/dist/$name-linux-x86_64.tar.gz" "$repo/dist/$name-linux-x86_64.tar.gz.sha256" "$work/root$module/"
# The README's commands, as a person pastes them with the release's version.
readme_commands README.md archive "<version>=$version" | as_root tee "$work/root/work/archive.sh" > /dev/null
# shellcheck disable=SC2016 # the root's shell expands them
output=$(in_root "$work/root" '
  # Debian'"'"'s cmake brings JsonCpp'"'"'s shared library, never its headers.
  [ ! -e /usr/include/json ] || { echo "JsonCpp'"'"'s headers are in the clean root"; exit 1; }
  cd "$2"
  bash -euo pipefail /work/archive.sh < <(yes) > /work/archive.log 2>&1 || { cat /work/archive.log; exit 1; }
  ! ldd "/opt/$1-linux-x86_64/bin/ferrox" | grep jsoncpp || { echo "ferrox loads JsonCpp"; exit 1; }
  build/greeter_host' "$name" "$module" 2>&1) || fail "in the clean root: $output"
as_root cat "$work/root$module/build/greeter_factories.cpp" | cmp "$work/reference.cpp" - ||
  fail "the clean root's factories differ from a plain build's"
expect_greeter_output "clean root" "$output"
echo "clean root, the README's commands: no JsonCpp headers, ferrox loads no JsonCpp, factories identical, the host loads the module"

echo "== arm64: ferrox needs only the C library; the example module in a clean arm64 Debian root"
mkdir "$work/aarch64"
tar xzf "$repo/dist/$name-linux-aarch64.tar.gz" -C "$work/aarch64"
libraries=$(aarch64-linux-gnu-objdump -p "$work/aarch64/$name-linux-aarch64/bin/ferrox" |
  awk '$1 == "NEEDED" { print $2 }' | LC_ALL=C sort -u | xargs)
for library in $libraries; do
  case $library in
    libc.so.6 | libm.so.6 | ld-linux-aarch64.so.1) ;;
    *) fail "the arm64 ferrox needs $library" ;;
  esac
done
echo "the arm64 ferrox needs: $libraries"
enable_qemu_binfmt aarch64
start=$SECONDS
clean_root "$work/root-arm64" cmake,g++,make arm64 > "$work/root-arm64.log" 2>&1 ||
  fail "mmdebstrap for arm64: $(cat "$work/root-arm64.log")"
echo "clean arm64 root (cmake, g++, make), through qemu: $((SECONDS - start)) s"
as_root mkdir -p "$work/root-arm64/work/examples" "$work/root-arm64/work/tests/support"
as_root cp -r examples/greeter "$work/root-arm64/work/examples/"
as_root cp -r tests/support/framework "$work/root-arm64/work/tests/support/"
as_root cp "$repo/dist/$name-linux-aarch64.tar.gz" "$repo/dist/$name-linux-aarch64.tar.gz.sha256" \
  "$work/root-arm64$module/"
# The README's commands for the archive of arm64.
readme_commands README.md archive "<version>=$version" "linux-x86_64=linux-aarch64" |
  as_root tee "$work/root-arm64/work/archive.sh" > /dev/null
start=$SECONDS
# shellcheck disable=SC2016 # the root's shell expands them
output=$(in_root "$work/root-arm64" '
  [ "$(dpkg --print-architecture)" = arm64 ] || { echo "not an arm64 root"; exit 1; }
  [ ! -e /usr/include/json ] || { echo "JsonCpp'"'"'s headers are in the clean root"; exit 1; }
  cd "$1"
  bash -euo pipefail /work/archive.sh < <(yes) > /work/archive.log 2>&1 || { cat /work/archive.log; exit 1; }
  build/greeter_host' "$module" 2>&1) || fail "in the clean arm64 root: $output"
as_root cat "$work/root-arm64$module/build/greeter_factories.cpp" | cmp "$work/reference.cpp" - ||
  fail "the arm64 root's factories differ from a plain build's"
expect_greeter_output "arm64 root" "$output"
echo "arm64 root, the README's commands with the arm64 archive: factories identical, the host loads the module: $((SECONDS - start)) s"

echo "== Windows: the example built with MinGW-w64 against the archive, under Wine"
mkdir "$work/windows"
(cd "$work/windows" && unzip -q "$repo/dist/$name-windows-x86_64.zip")
for binary in ferrox.exe libquillet.dll; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$work/windows/$name-windows-x86_64/bin/$binary" |
    awk '/DLL Name:/ { print $3 }' | sort -u | xargs)
  case " $dlls " in *" libstdc++"* | *" libgcc"* | *" libwinpthread"* | *" libjsoncpp"*)
    fail "$binary needs $dlls" ;;
  esac
  echo "$binary needs: $dlls"
done
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEARCH=win64
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 wineboot -i > /dev/null 2>&1
# The archive's ferrox.exe generates the factories, under Wine with no DLL
# path; the module's own programs have the C++ runtime inside them, so that
# the archive's DLL is the only one beside them.
printf '#!/bin/sh\nWINEPATH= exec /usr/lib/wine/wine64 "$@"\n' > "$work/wine-run"
chmod +x "$work/wine-run"
readme_snippet README.md "mingw toolchain" > "$work/mingw.cmake"
cp -r examples/greeter "$work/greeter"
log=$(cmake -S "$work/greeter" -B "$work/greeter/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
  -DCMAKE_PREFIX_PATH="$work/windows/$name-windows-x86_64" -DCMAKE_CROSSCOMPILING_EMULATOR="$work/wine-run" \
  -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_MODULE_LINKER_FLAGS=-static \
  -DTAVORIN_INCLUDE_DIR="$source/tests/support/framework" 2>&1) || fail "MinGW configure: $log"
log=$(cmake --build "$work/greeter/build" 2>&1) || fail "MinGW build: $log"
grep -q "wine-run $work/windows/$name-windows-x86_64/bin/ferrox.exe" "$work/greeter/build/build.ninja" ||
  fail "the archive's ferrox.exe did not run: $(grep -- --manifest "$work/greeter/build/build.ninja")"
cmp "$work/reference.cpp" "$work/greeter/build/greeter_factories.cpp" ||
  fail "the Windows build's factories differ from a plain build's"
cp "$work/windows/$name-windows-x86_64/bin/libquillet.dll" "$work/greeter/build/"
output=$(cd "$work/greeter/build" && WINEPATH='' /usr/lib/wine/wine64 greeter_host.exe 2>&1) ||
  fail "the host failed under Wine: $output"
expect_greeter_output "windows" "$output"
echo "windows: the host loads the module under Wine, the archive's libquillet.dll the only DLL beside it"
