#!/usr/bin/env bash
# part: the MinGW-w64 build under Wine, compared with a native build of its own
# Cross-builds ferrox.exe and quillet's DLL with MinGW-w64, against JsonCpp
# built for Windows from Debian's source, installs them, and tests them under
# Wine: the process tests of a native build of its own (build/windows-native),
# the same output bytes as the Linux build for every manifest fixture, the
# DLL's exports, a program that derives from LogService through the DLL, and
# the installed CMake package used by a module project.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/windows.packages >&2
root=$PWD
. scripts/helpers.sh

toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
deps=$(bash scripts/build-deps.sh windows -DCMAKE_TOOLCHAIN_FILE="$toolchain")
build=$root/build/windows
strict_configure -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$deps" -DFERROX_BUILD_TESTS=OFF -DFERROX_WERROR=ON
cmake --build "$build" -j"$(part_jobs)" > /dev/null
prefix=$build/prefix
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > /dev/null
# The Linux side of the comparisons: the native program and its process tests.
native=$root/build/windows-native
strict_configure -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON
cmake --build "$native" -j"$(part_jobs)" --target ferrox ferrox_process_tests > /dev/null
for file in bin/ferrox.exe bin/libquillet.dll lib/libquillet.dll.a \
    include/tavorin/logservice/LogService.hpp lib/cmake/ferrox/ferroxConfig.cmake \
    lib/cmake/ferrox/ferroxTargets.cmake lib/pkgconfig/quillet.pc; do
  [ -e "$prefix/$file" ] || fail "installed tree lacks $file"
done

# One Wine session for every run; its services start here, not inside a run
# whose output is being read.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEARCH=win64 LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
mkdir -p "$WINEPREFIX"
work=$(mktemp -d)
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot -i > /dev/null 2>&1
runner=$build/wine-run
printf '#!/bin/sh\nexec %s "$@"\n' "$wine" > "$runner"
printf '#!/bin/sh\nexec %s %s "$@"\n' "$wine" "$prefix/bin/ferrox.exe" > "$build/ferrox-wine"
chmod +x "$runner" "$build/ferrox-wine"

echo "== process tests under Wine"
# The one left out runs ferrox as another user, who cannot use this Wine
# prefix.
FERROX_UNDER_TEST=$build/ferrox-wine FERROX_UNDER_WINE=1 FERROX_CRLF_CONSOLE=1 \
  "$native/tests/driver/ferrox_process_tests" --gtest_brief=1 \
  --gtest_filter=-HostileInputTest.UnwritableOutputPaths

echo "== the same bytes as the Linux build"
python3 bench/make_manifest.py 2000 > "$work/large.json"
fixture_manifests
same_runs --crlf-messages "$native/ferrox/driver/ferrox" "$build/ferrox-wine" "$work" \
  "${manifests[@]}" "$work/large.json"

echo "== quillet's DLL"
bash tests/logservice/check_dll_exports.sh "$prefix/bin/libquillet.dll" \
  x86_64-w64-mingw32-objdump x86_64-w64-mingw32-c++filt
x86_64-w64-mingw32-g++-posix -std=c++17 -Wall -Wextra -Wpedantic -Werror -static \
  -I"$prefix/include" tests/windows/LogServiceUser.cpp "$prefix/lib/libquillet.dll.a" \
  -o "$work/user.exe"
imports=$(x86_64-w64-mingw32-objdump -p "$work/user.exe")
grep -q "DLL Name: libquillet.dll" <<<"$imports" || fail "the program does not import from libquillet.dll"
WINEPATH=$prefix/bin "$wine" "$work/user.exe"

echo "== the CMake package on Windows"
strict_configure -S tests/package/consumer -B "$work/consumer" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR="$runner" \
  -DTAVORIN_INCLUDE_DIR="$root/tests/support/framework"
log=$(cmake --build "$work/consumer" -j"$(part_jobs)" --target alpha beta 2>&1) || fail "consumer build: $log"
for module in alpha beta; do
  grep -q "Generating component factories of $module" <<<"$log" || fail "no $module: $log"
done
"$native/ferrox/driver/ferrox" --manifest tests/package/consumer/beta/module.manifest.json \
  --out-file "$work/beta.cpp" --include-headers Beta.hpp
cmp "$work/beta.cpp" "$work/consumer/beta/gen/beta_generated.cpp" ||
  fail "the package's ferrox.exe wrote other bytes"
[ -f "$work/consumer/alpha/alpha.dll" ] || fail "modules not built: $(ls "$work/consumer"/*/)"
[ -f "$work/consumer/beta/beta.dll" ] ||
  fail "modules not built: $(ls "$work/consumer"/*/)"
echo "Windows checks passed"
