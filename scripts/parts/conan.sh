#!/usr/bin/env bash
# part: the root recipe, offline: `conan create`, a module with `tool_requires`
# ferrox through Conan 2, offline, as a module author takes it: the recipe
# creates the package (its test_package builds the example module against
# it); then the example module, with the README's conanfile, takes ferrox as
# a tool requirement alone and beside a plain one, with one profile for
# build and host and with a Release build profile under a Debug host: the
# factories are the bytes of a plain build, the module loads, the build
# context's ferrox is the one that runs, and a bad manifest fails the build
# with ferrox's own message.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
bash scripts/install-packages.sh --list scripts/parts/conan.packages >&2
. scripts/helpers.sh
conan_setup
version=$(cat VERSION)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of this run's own with no remote at all.
conan_home "$work/home"
conan --version

reference_factories "$work/reference.cpp"

# The recipe, from a clean copy of the tree.
copy_tree "$source" "$work/ferrox"
echo "== conan create"
start=$SECONDS
log=$(conan create "$work/ferrox" --build=missing -c tools.build:jobs="$(part_jobs)" 2>&1) ||
  fail "conan create: $log"
grep -q "demo_Greeter: impl=demo::Greeter" <<<"$log" || fail "test_package ran no module: $log"
echo "first create (JsonCpp and ferrox built): $((SECONDS - start)) s"
start=$SECONDS
log=$(conan create "$work/ferrox" --build=missing -c tools.build:jobs="$(part_jobs)" 2>&1) ||
  fail "second conan create: $log"
echo "second create: $((SECONDS - start)) s"
for profile in Debug Release; do
  (cd "$work" && conan install --requires="ferrox/$version" -s build_type=$profile --build=missing \
    --output-folder="$work/prebuilt" -c tools.build:jobs="$(part_jobs)") > "$work/install.log" 2>&1 ||
    fail "ferrox for $profile: $(cat "$work/install.log")"
done

# module <name> <requirements> <build profile settings...>: the example with
# the README's conanfile.txt (its requirements replaced) and find_package,
# installed and configured as the README says.
module() {
  local name=$1 requirements=$2
  shift 2
  local dir=$work/$name
  rm -rf "$dir"
  cp -r examples/greeter "$dir"
  readme_snippet README.md conanfile.txt > "$dir/conanfile.txt"
  if [ "$requirements" = tool ]; then
    sed -i '/^\[requires\]$/,/^$/d' "$dir/conanfile.txt"
  fi
  (cd "$dir" && conan install . --output-folder=build -s build_type=Debug "$@" \
    -c tools.build:jobs="$(part_jobs)") > "$dir/install.log" 2>&1 || fail "$name: conan install: $(cat "$dir/install.log")"
  (cd "$dir/build" && cmake .. -DCMAKE_TOOLCHAIN_FILE=conan_toolchain.cmake -DCMAKE_BUILD_TYPE=Debug \
    -DTAVORIN_INCLUDE_DIR="$source/tests/support/framework") > "$dir/configure.log" 2>&1 ||
    fail "$name: configure: $(cat "$dir/configure.log")"
}

# The build context's ferrox: the bin folder the toolchain names as a program path.
build_context_ferrox() {
  sed -n 's/^ *list(PREPEND CMAKE_PROGRAM_PATH "\([^"]*\)".*/\1/p' "$1/build/conan_toolchain.cmake" | head -1
}

check_module() {
  local name=$1 dir=$work/$1
  local bin
  bin=$(build_context_ferrox "$dir")
  [ -x "$bin/ferrox" ] || fail "$name: the toolchain names no build context ferrox ($bin)"
  local tool
  tool=$(PKG_CONFIG_PATH=$bin/../lib/pkgconfig pkg-config --variable=ferrox ferrox)
  [ "$(realpath "$tool")" = "$(realpath "$bin/ferrox")" ] || fail "$name: ferrox.pc names '$tool'"
  grep -rq "$bin/ferrox\"* --manifest" "$dir/build/CMakeFiles" "$dir/build/Makefile" ||
    fail "$name: the build context's ferrox ($bin) does not run: $(grep -rh -- '--manifest' "$dir/build/CMakeFiles" | head -3)"
  expect_example_module "$name" "$dir" "$dir/build" "$work/reference.cpp"
}

for requirements in tool both; do
  for profiles in "same|-s:b build_type=Debug" "different|-s:b build_type=Release"; do
    IFS='|' read -r kind settings <<<"$profiles"
    name=$requirements-$kind
    echo "== $name: ferrox as $requirements requirement(s), $kind build and host profiles"
    start=$SECONDS
    # shellcheck disable=SC2086 # the settings split into the option and its value
    module "$name" "$requirements" $settings
    echo "install and configure: $((SECONDS - start)) s"
    check_module "$name"
  done
done
echo "conan check passed"
