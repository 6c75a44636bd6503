#!/usr/bin/env bash
# build-vcpkg.sh: builds the vcpkg program from its pinned archives once (again
# only when its sources or this script change), unpacks the vcpkg root
# beside it with the program in it, and prints the folder holding both
# (bin/vcpkg, root/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/helpers.sh
hold_lock vcpkg
bash scripts/install-packages.sh --list scripts/vcpkg-packages.txt >&2
fmt=$(vendored_archive fmt-12.1.0.tar.gz)
cmrc=$(vendored_archive cmrc-2.0.1.tar.gz)
out=$PWD/build/deps/vcpkg
unpack_vendored vcpkg-tool-2026-07-27.tar.gz "$out/tool-source"
unpack_vendored vcpkg-registry-2026.07.29.tar.gz "$out/root"
stamp=$out/bin/.built
want="$(cat "$out/tool-source/.unpacked") $(sha256sum < scripts/build-vcpkg.sh | cut -d' ' -f1)"
if [ ! -x "$out/bin/vcpkg" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  rm -rf "${out:?}/tool-build" "${out:?}/bin"
  # The pinned hashes of fmt and cmrc match the vendored archives; curl is
  # linked, not loaded, so no curl headers are downloaded.
  cmake -S "$out/tool-source" -B "$out/tool-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVCPKG_LIBCURL_DLSYM=OFF -DBUILD_TESTING=OFF -DVCPKG_BUILD_BENCHMARKING=OFF \
    -DVCPKG_FMT_URL="file://$fmt" -DVCPKG_CMAKERC_URL="file://$cmrc" > "$out/tool-build.log" 2>&1 ||
    { cat "$out/tool-build.log" >&2; exit 1; }
  cmake --build "$out/tool-build" -j"${FERROX_JOBS:-$(nproc)}" --target vcpkg >> "$out/tool-build.log" 2>&1 ||
    { tail -n 60 "$out/tool-build.log" >&2; exit 1; }
  mkdir -p "$out/bin"
  cp "$out/tool-build/vcpkg" "$out/bin/vcpkg"
  echo "$want" > "$stamp"
fi
# vcpkg's toolchain file runs the vcpkg of its root (and would bootstrap
# one by download without it).
cmp -s "$out/bin/vcpkg" "$out/root/vcpkg" || cp "$out/bin/vcpkg" "$out/root/vcpkg"
echo "$out"
