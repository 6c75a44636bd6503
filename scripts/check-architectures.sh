#!/usr/bin/env bash
# check-architectures.sh: ferrox for aarch64, armhf, s390x (big-endian), ppc64el and riscv64: Debian's cross compilers, JsonCpp and GoogleTest built for each, the unit and process tests under qemu-user, the example module generated and built for each, its source the bytes of x86-64's
# The architectures part: for each target, Debian's cross compiler through
# cmake/toolchains/linux-cross.cmake, JsonCpp (Debian's source) and
# GoogleTest built for it, ferrox built with warnings as errors, its unit
# and process tests run through qemu-user (the emulator the toolchain file
# names for ctest, and the kernel's binfmt handler for the programs the
# tests start, GNU make's among them); then the installed package takes the
# example module: the target's ferrox generates its source under qemu, the
# same bytes as the x86-64 build's, and the target's host loads the module.
# The targets are built side by side, sharing the part's processors.
set -euo pipefail
# Not yet a part of the test command: qemu-aarch64 spins for ever now and
# then in a test program with a thread or a fork (seen three times in four
# runs here), which would stop the whole command.
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh --list scripts/architectures-packages.txt >&2
root=$PWD
. scripts/helpers.sh
targets=(aarch64-linux-gnu:aarch64 arm-linux-gnueabihf:arm s390x-linux-gnu:s390x
  powerpc64le-linux-gnu:ppc64le riscv64-linux-gnu:riscv64)

# A program of another processor started by the tests runs through qemu.
enable_qemu_binfmt "${targets[@]#*:}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reference_factories "$work/reference.cpp"
# The process tests, built natively, run the target's ferrox.
native=$root/build/arch-native
strict_configure -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON
cmake --build "$native" -j"$(part_jobs)" --target ferrox_process_tests > /dev/null
jobs=$(( $(part_jobs) / ${#targets[@]} ))
[ "$jobs" -ge 1 ] || jobs=1

# check <triplet> <qemu name>: everything for one target, its log in
# $work/<qemu name>.log.
check() {
  local triplet=$1 qemu=$2 build=$root/build/arch-$2 toolchain deps log output
  toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/linux-cross.cmake"
    -DFERROX_CROSS_TRIPLET="$triplet" -DFERROX_CROSS_QEMU="$qemu")
  # The target's loader and C library, for qemu and whatever it starts.
  export QEMU_LD_PREFIX=/usr/$triplet FERROX_JOBS=$jobs
  deps=$(bash scripts/build-deps.sh "arch-$qemu" --googletest "${toolchain[@]}")
  strict_configure -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON \
    "${toolchain[@]}" -DCMAKE_PREFIX_PATH="$deps"
  log=$(cmake --build "$build" -j"$jobs" 2>&1) || fail "$qemu: build: $log"
  file "$build/ferrox/driver/ferrox"
  # qemu-user now and then spins for ever in a forked child, most often
  # qemu-aarch64's: the process tests themselves run natively, starting the
  # target's ferrox through qemu, and the unit tests that write from a
  # forked child (as another user, under a size limit) run natively in
  # every other part. A hang fails.
  ctest --test-dir "$build" -L 'unit|process' -j"$jobs" --output-on-failure --timeout 600 \
    -E 'OutputFileWriterTest\.(TheGroupIsKeptWhereTheUserMaySetIt|AReadOnlyFolderHoldingAWritableFile|AFailedWriteInPlacePutsTheOldTextBack|FailureAfterOpeningARegularFileKeepsTheOldOne)|^(FerroxProcessTest|HostileInputTest|RunEndingTest)\.' \
    > "$work/$qemu.ctest" 2>&1 ||
    fail "$qemu: tests: $(tail -n 60 "$work/$qemu.ctest")"
  grep "tests passed" "$work/$qemu.ctest"
  FERROX_UNDER_TEST=$build/ferrox/driver/ferrox timeout 1800 "$native/tests/driver/ferrox_process_tests" \
    --gtest_brief=1 > "$work/$qemu.process" 2>&1 ||
    fail "$qemu: process tests: $(tail -n 60 "$work/$qemu.process")"
  echo "process tests, the target's ferrox under qemu: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$work/$qemu.process")"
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
  output=$("$build/greeter/greeter_host" 2>&1) || fail "$qemu: the host failed: $output"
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
