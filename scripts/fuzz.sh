#!/usr/bin/env bash
# fuzz.sh [SECONDS] [--build DIR] [--only TARGET] [cmake arguments...]
# Builds the libFuzzer targets with clang and runs each (or the one named)
# for the given number of seconds (default 60), from the test fixtures as
# seed corpus. Further arguments go to the configure, such as a
# CMAKE_PREFIX_PATH naming another JsonCpp.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
build=build/fuzz
only=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) break ;;
  esac
done
bash scripts/install-packages.sh --list scripts/parts/fuzz.packages
mkdir -p "$build"
bash scripts/strict-configure.sh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROX_FUZZ=ON \
  -DFERROX_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ "$@" \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
grep 'ferrox:' "$build/configure.log" || true
targets=(fuzz_pipeline fuzz_command_line fuzz_quick_read)
[ -n "$only" ] && targets=("$only")
cmake --build "$build" -j"${FERROX_JOBS:-$(nproc)}" --target "${targets[@]}"
corpus=$build/corpus
mkdir -p "$corpus/pipeline" "$corpus/command_line" "$corpus/quick_read"
run() {
  local target=$1 dictionary=$2; shift 2
  [ -n "$only" ] && [ "$only" != "$target" ] && return
  echo "== $target for ${seconds}s"
  local log=$build/$target.log status=0
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -dict="$dictionary" \
    -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/$target-" \
    "$@" > "$log" 2>&1 || status=$?
  # The report first, whatever ended the run: an input of the kept corpus
  # that fails ends it before any progress line is written.
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$target found a fault (status $status); its log: $log, the input: $build/$target-*"
    exit 1
  fi
  { grep -E '^#[0-9]+' "$log" || true; } | tail -n 1
  grep -E '^stat::|^quick reader' "$log" || true
}
# Every manifest the tests and examples hold seeds both manifest targets.
mapfile -t manifests < tests/support/manifest-folders.txt
run fuzz_pipeline tests/fuzz/manifest.dict "$corpus/pipeline" tests/fuzz/seeds/pipeline \
  "${manifests[@]}"
run fuzz_command_line tests/fuzz/command_line.dict "$corpus/command_line" tests/fuzz/seeds/command_line
run fuzz_quick_read tests/fuzz/manifest.dict "$corpus/quick_read" tests/fuzz/seeds/quick_read \
  tests/fuzz/seeds/pipeline "${manifests[@]}"
