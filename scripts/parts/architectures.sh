#!/usr/bin/env bash
# part: ferrox for aarch64, armhf, s390x (big-endian), ppc64el and riscv64 under qemu-user: unit and process tests, the same status, message and bytes as x86-64's for every fixture, 2,000 random manifests and large ones, the example module built for each
# For each target: Debian's cross compiler through
# cmake/toolchains/linux-cross.cmake, JsonCpp (Debian's source) and
# GoogleTest built for it, ferrox built with warnings as errors, its unit
# and process tests run through qemu-user (the emulator the toolchain file
# names for ctest, and the kernel's binfmt handler for the programs the
# tests start, GNU make's among them); the target's ferrox and the x86-64
# reference build given the same manifests; then the installed package
# takes the example module: the target's ferrox generates its source under
# qemu, the same bytes as x86-64's, and the target's host loads the module.
# The targets are built side by side, sharing the part's processors.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/architectures.packages >&2
root=$PWD
. scripts/helpers.sh
targets=(aarch64-linux-gnu:aarch64 arm-linux-gnueabihf:arm s390x-linux-gnu:s390x
  powerpc64le-linux-gnu:ppc64le riscv64-linux-gnu:riscv64)

# A program of another processor started by the tests runs through qemu.
enable_qemu_binfmt "${targets[@]#*:}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reference_factories "$work/reference.cpp"
fixture_manifests
mkdir "$work/random"
python3 tests/support/random_manifests.py 2000 "$work/random" "${manifests[@]}"
manifests+=("$work"/random/*.json)
for count in 45 2000 100000; do
  python3 bench/make_manifest.py "$count" > "$work/large-$count.json"
  manifests+=("$work/large-$count.json")
done
# A comment sends a manifest down the document path.
sed '1s#^{#{ // commented#' "$work/large-2000.json" > "$work/commented-2000.json"
manifests+=("$work/commented-2000.json")
jobs=$(($(part_jobs) / ${#targets[@]}))
[ "$jobs" -ge 1 ] || jobs=1

# compare <folder> <ferrox>: same_runs of the reference and that ferrox over
# the manifests, in slices side by side within the target's jobs.
compare() {
  local folder=$1 program=$2 slice i pids=() slices=()
  for ((slice = 0; slice < jobs; slice++)); do
    slices=()
    for ((i = slice; i < ${#manifests[@]}; i += jobs)); do slices+=("${manifests[$i]}"); done
    mkdir -p "$folder/$slice"
    same_runs "$reference_ferrox" "$program" "$folder/$slice" "${slices[@]}" > "$folder/$slice.log" 2>&1 &
    pids+=($!)
  done
  for slice in "${!pids[@]}"; do
    wait "${pids[$slice]}" || fail "$(cat "$folder/$slice.log")"
  done
  echo "${#manifests[@]} manifests: status, message and output as x86-64's"
}

# check <triplet> <qemu name>: everything for one target.
check() {
  local triplet=$1 qemu=$2 build=$root/build/arch-$2 toolchain deps log output
  toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/linux-cross.cmake"
    -DFERROX_CROSS_TRIPLET="$triplet" -DFERROX_CROSS_QEMU="$qemu")
  export FERROX_JOBS=$jobs
  deps=$(bash scripts/build-deps.sh "arch-$qemu" --googletest "${toolchain[@]}")
  strict_configure -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERROX_WERROR=ON \
    "${toolchain[@]}" -DCMAKE_PREFIX_PATH="$deps"
  log=$(cmake --build "$build" -j"$jobs" 2>&1) || fail "$qemu: build: $log"
  file "$build/ferrox/driver/ferrox"
  # A hang fails, rather than stopping the whole command.
  as_target "$triplet" ctest --test-dir "$build" -L 'unit|process' -j"$jobs" --output-on-failure \
    --timeout 600 > "$work/$qemu.ctest" 2>&1 ||
    fail "$qemu: tests: $(tail -n 60 "$work/$qemu.ctest")"
  grep "tests passed" "$work/$qemu.ctest"
  as_target "$triplet" compare "$work/$qemu.runs" "$build/ferrox/driver/ferrox"
  rm -rf "$build/prefix"
  cmake --install "$build" --prefix "$build/prefix" > /dev/null
  rm -rf "$build/greeter"
  strict_configure -S examples/greeter -B "$build/greeter" -G Ninja "${toolchain[@]}" \
    -DCMAKE_PREFIX_PATH="$build/prefix;$deps"
  log=$(cmake --build "$build/greeter" 2>&1) || fail "$qemu: the example module: $log"
  grep -q "qemu-$qemu;-L;/usr/$triplet\|qemu-$qemu -L /usr/$triplet" "$build/greeter/build.ninja" ||
    fail "$qemu: the target's ferrox did not run through qemu"
  cmp "$work/reference.cpp" "$build/greeter/greeter_factories.cpp" ||
    fail "$qemu: the example's factories differ from x86-64's"
  output=$(as_target "$triplet" "$build/greeter/greeter_host" 2>&1) || fail "$qemu: the host failed: $output"
  expect_greeter_output "$qemu" "$output"
  echo "$qemu: the example module generated (the bytes of x86-64's), built and loaded"
}

echo "== ${#targets[@]} targets side by side, $jobs jobs each"
pids=()
for target in "${targets[@]}"; do
  check "${target%%:*}" "${target#*:}" > "$work/${target#*:}.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  name=${targets[$i]#*:}
  if wait "${pids[$i]}"; then
    echo "== $name: passed"
  else
    echo "== $name: FAILED"
    failed+=("$name")
  fi
  cat "$work/$name.log"
done
[ ${#failed[@]} -eq 0 ] || fail "failed on: ${failed[*]}"
echo "architectures check passed"
