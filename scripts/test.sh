#!/usr/bin/env bash
# test.sh [--jobs N] [PART...]: sets up a fresh machine and runs the named
# parts of the test suite (all when none is named); --list prints them with
# what each runs and needs. Part <name> is scripts/parts/<name>.sh, with
# build folders of its own; what it prints goes to build/logs/<name>.log.
# Up to N parts run at once (default: half the processors, at least one;
# the parts build with two jobs each). At the end a table gives each part's
# result and time, and the end of each failed part's log.
set -euo pipefail
cd "$(dirname "$0")/.."

# name|what it runs and needs, beyond the Debian packages it installs;
# longest first, so that parts run at once finish close together.
parts=(
  "cmake-versions|Kitware's CMake 3.31.1 and 4.3.1 from npm: the configure and the package checks"
  "libcxx|the whole suite with clang 14 and libc++"
  "vcpkg|the overlay port offline: the vcpkg program and root (scripts/third-party.lock; built once into build/deps), CMake 4.3.1 from npm"
  "release|scripts/release.sh on a tagged copy of the tree, and its roads offline: the vcpkg registry (x64-linux, MinGW cross under Wine), the Conan remote (Conan's server on 127.0.0.1, MinGW create), the Debian source package"
  "jsoncpp-versions|JsonCpp 1.9.6 and 1.9.8 (scripts/third-party.lock): unit and process tests, quick-read fuzzing"
  "gcc|GCC 12 and libstdc++: unit, process, valgrind, schema (npm), package, Bazel, shared-cache and script checks"
  "fuzz|clang's libFuzzer: each target for FUZZ_SECONDS (default 60)"
  "conan|the root recipe offline: Conan 2.8.1 and ConanCenter's JsonCpp recipe (scripts/third-party.lock)"
  "sanitizers|the suite under AddressSanitizer and UndefinedBehaviorSanitizer, without the package checks; the unit and process tests under ThreadSanitizer"
  "debian|the Debian packages built, checked by lintian, installed, used and removed"
  "windows|MinGW-w64 and Wine, with a native build of its own to compare with"
  "lint|shellcheck on every shell script, clang-format on the C++"
  "jsoncpp-noexcept|a JsonCpp without exceptions, built from Debian's source (deb-src of the machine's apt sources)"
)
names=()
for part in "${parts[@]}"; do names+=("${part%%|*}"); done

usage() { echo "usage: scripts/test.sh [--jobs N] [--list] [PART...]" >&2; exit 2; }
known() {
  local name
  for name in "${names[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
wanted=()
while [ $# -gt 0 ]; do
  case $1 in
    --list)
      for part in "${parts[@]}"; do printf '%-18s %s\n' "${part%%|*}" "${part#*|}"; done
      exit 0 ;;
    --jobs)
      [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
      jobs=$2
      shift 2 ;;
    -*) usage ;;
    *)
      known "$1" || { echo "No part '$1'; scripts/test.sh --list names them" >&2; exit 2; }
      wanted+=("$1")
      shift ;;
  esac
done
[ ${#wanted[@]} -gt 0 ] || wanted=("${names[@]}")
run=()
for name in "${names[@]}"; do
  for one in "${wanted[@]}"; do
    if [ "$one" = "$name" ]; then run+=("$name"); break; fi
  done
done

start=$SECONDS
echo "==== packages"
mapfile -t packages < <(cat scripts/build-packages.txt scripts/test-packages.txt)
bash scripts/install-packages.sh "${packages[@]}"
# The schema test runs the editors' JSON language service under Node.js.
command -v npm > /dev/null || bash scripts/install-packages.sh nodejs npm
echo "==== packages: $((SECONDS - start)) s"

logs=build/logs
mkdir -p "$logs"
# launch <part>: runs it in the background, its status and time into logs.
launch() {
  rm -f "$logs/$1".{status,time}
  (
    begun=$SECONDS
    status=0
    bash "scripts/parts/$1.sh" > "$logs/$1.log" 2>&1 < /dev/null || status=$?
    echo "$((SECONDS - begun))" > "$logs/$1.time"
    echo "$status" > "$logs/$1.status"
  ) &
  echo "==== $1: started"
}
declare -A running=()
next=0
while [ "$next" -lt ${#run[@]} ] || [ ${#running[@]} -gt 0 ]; do
  while [ "$next" -lt ${#run[@]} ] && [ ${#running[@]} -lt "$jobs" ]; do
    launch "${run[$next]}"
    running[${run[$next]}]=1
    next=$((next + 1))
  done
  wait -n || true
  for name in "${!running[@]}"; do
    [ -f "$logs/$name.status" ] || continue
    unset "running[$name]"
    result=passed
    [ "$(cat "$logs/$name.status")" = 0 ] || result=FAILED
    echo "==== $name: $result in $(cat "$logs/$name.time") s"
  done
done

passed=0
failed=()
echo
printf '%-18s %-7s %6s\n' part result seconds
for name in "${run[@]}"; do
  result=passed
  if [ "$(cat "$logs/$name.status")" = 0 ]; then passed=$((passed + 1)); else result=FAILED; failed+=("$name"); fi
  printf '%-18s %-7s %6s\n' "$name" "$result" "$(cat "$logs/$name.time")"
done
echo "all parts, $jobs at a time: $((SECONDS - start)) s"
for name in "${failed[@]}"; do
  echo
  echo "==== the end of $logs/$name.log"
  tail -n 80 "$logs/$name.log"
done
echo "parts: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
