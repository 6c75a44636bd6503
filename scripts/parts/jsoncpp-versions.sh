#!/usr/bin/env bash
# part: unit and process tests and quick-read fuzzing against JsonCpp 1.9.6 and 1.9.8
# jsoncpp-versions.sh [VERSION...]: builds ferrox against each JsonCpp
# (default 1.9.6 and 1.9.8, pinned in scripts/third-party.lock) and runs, against each,
# the unit and process tests and the quick-read fuzz target, which compares
# the quick reader with that reader's document path (FUZZ_SECONDS, default
# 60, or JSONCPP_FUZZ_SECONDS).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/jsoncpp-versions.packages >&2
versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(1.9.6 1.9.8)
seconds=${JSONCPP_FUZZ_SECONDS:-${FUZZ_SECONDS:-60}}
for version in "${versions[@]}"; do
  echo "== JsonCpp $version"
  prefix=$(bash scripts/build-deps.sh "jsoncpp-$version" --jsoncpp "$version")
  build=build/jsoncpp-$version
  bash scripts/strict-configure.sh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DFERROX_WERROR=ON -DCMAKE_PREFIX_PATH="$prefix" > "$build.configure.log" ||
    { cat "$build.configure.log"; exit 1; }
  grep -q "^-- ferrox: JsonCpp $version from $prefix/" "$build.configure.log" ||
    { echo "FAIL: the configure did not take JsonCpp $version:"; grep 'ferrox:' "$build.configure.log"; exit 1; }
  cmake --build "$build" -j"$(part_jobs)"
  ctest --test-dir "$build" -L 'unit|process' --output-on-failure -j"$(part_jobs)"
  bash scripts/fuzz.sh "$seconds" --build "build/fuzz-jsoncpp-$version" --only fuzz_quick_read \
    -DCMAKE_PREFIX_PATH="$prefix"
done
