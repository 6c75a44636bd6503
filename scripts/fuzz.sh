#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number
# of seconds (default 60), from the test fixtures as seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-packages.sh $(cat scripts/build-packages.txt) clang libclang-rt-14-dev
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROX_FUZZ=ON \
  -DFERROX_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build build/fuzz -j2 --target fuzz_pipeline fuzz_command_line fuzz_quick_read
corpus=build/fuzz/corpus
mkdir -p "$corpus/pipeline" "$corpus/command_line" "$corpus/quick_read"
run() {
  local target=$1 dictionary=$2; shift 2
  echo "== $target for ${seconds}s"
  local log=build/fuzz/$target.log status=0
  build/fuzz/tests/fuzz/$target -max_total_time="$seconds" -dict="$dictionary" \
    -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 "$@" > "$log" 2>&1 || status=$?
  grep -E '^#[0-9]+' "$log" | tail -n 1
  grep -E '^stat::|^quick reader' "$log" || true
  [ "$status" -eq 0 ] || { tail -n 40 "$log"; echo "$target found a fault"; exit 1; }
}
# Every manifest the tests and examples hold seeds both manifest targets.
manifests=(tests/manifest/fixtures tests/driver/fixtures tests/driver/module tests/codegen/golden
  tests/package/consumer/alpha tests/package/consumer/beta examples/greeter)
run fuzz_pipeline tests/fuzz/manifest.dict "$corpus/pipeline" tests/fuzz/seeds/pipeline \
  "${manifests[@]}"
run fuzz_command_line tests/fuzz/command_line.dict "$corpus/command_line" tests/fuzz/seeds/command_line
run fuzz_quick_read tests/fuzz/manifest.dict "$corpus/quick_read" tests/fuzz/seeds/quick_read \
  tests/fuzz/seeds/pipeline "${manifests[@]}"
