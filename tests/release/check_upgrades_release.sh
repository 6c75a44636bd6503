#!/usr/bin/env bash
# check_upgrades_release.sh <repository> <vcpkg registry> <old> <new>: two
# releases made in that repository, the second after next-version.sh, as
# module authors live through them, offline:
# - the vcpkg registry holding both: a module on the old baseline keeps the
#   old ferrox, an override pins it on the new baseline, and after vcpkg
#   x-update-baseline the old module takes the new one;
# - the Conan remote holding both: a range takes the newer (in a cache that
#   holds the older, with --update), a lock file made before it was
#   uploaded keeps the older.
# Each module is built and its host run, and the version of the ferrox that
# ran and of the quillet it linked is checked.
set -euo pipefail
repo=$(cd "$1" && pwd)
registry=$(cd "$2" && pwd)
old=$3
new=$4
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
. scripts/helpers.sh
work=$(mktemp -d)
trap 'stop_conan_server "$work/server"; rm -rf "$work"' EXIT
reference_factories "$work/reference.cpp"

echo "== vcpkg: the registry of both releases"
# The archives come from the company's artifact mirror: the URL they name
# is not served here, so vcpkg's asset cache holds them under their SHA512.
vcpkg_offline "$work"
for version in "$old" "$new"; do
  cp "$repo/dist/ferrox-$version.tar.gz" "$work/assets/$(sha512sum < "$repo/dist/ferrox-$version.tar.gz" | cut -d' ' -f1)"
done
default_baseline=$(python3 scripts/vcpkg_registry.py "$work/default-registry" \
  "$VCPKG_ROOT/ports/jsoncpp" "$VCPKG_ROOT/ports/vcpkg-cmake" "$VCPKG_ROOT/ports/vcpkg-cmake-config")
new_baseline=$(git -C "$registry" rev-parse HEAD)
old_baseline=$(git -C "$registry" rev-parse HEAD~1)
[ "$(git -C "$registry" show "$old_baseline:versions/baseline.json" | python3 -c 'import json, sys
print(json.load(sys.stdin)["default"]["ferrox"]["baseline"])')" = "$old" ] ||
  fail "the registry's commit before the newest is not release $old"
echo "baselines: $old at $old_baseline, $new at $new_baseline"

# vcpkg_module <name> <registry baseline> [overridden version]: the example
# with the README's vcpkg files, the registry's baseline that one.
vcpkg_module() {
  local dir=$work/$1
  cp -r examples/greeter "$dir"
  readme_snippet README.md vcpkg.json | python3 -c '
import json, sys
manifest = json.load(sys.stdin)
if sys.argv[1]:
    override = json.loads("{" + sys.argv[2] + "}")["overrides"]
    override[0]["version"] = sys.argv[1]
    manifest["overrides"] = override
json.dump(manifest, sys.stdout, indent=2)' "${3:-}" "$(readme_snippet README.md "vcpkg override")" > "$dir/vcpkg.json"
  readme_snippet README.md vcpkg-configuration.json | python3 -c '
import json, sys
config = json.load(sys.stdin)
config["default-registry"] = {"kind": "git", "repository": "file://" + sys.argv[1], "baseline": sys.argv[2]}
config["registries"][0].update(repository="file://" + sys.argv[3], baseline=sys.argv[4])
json.dump(config, sys.stdout, indent=2)' "$work/default-registry" "$default_baseline" "$registry" "$2" \
    > "$dir/vcpkg-configuration.json"
  use_readme_find_package README.md "$dir/CMakeLists.txt" "vcpkg find_package"
}

# vcpkg_build <name> <expected version>: configured, built and run; the
# ferrox that ran and the quillet the host links are of that version.
vcpkg_build() {
  local name=$1 expected=$2 dir=$work/$1 installed
  rm -rf "$dir/build"
  # The manifest as it was: the last build's check made it bad.
  cp examples/greeter/greeter.manifest.json "$dir/"
  cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$VCPKG_ROOT/scripts/buildsystems/vcpkg.cmake" -DVCPKG_TARGET_TRIPLET=x64-linux \
    -DTAVORIN_INCLUDE_DIR="$source/tests/support/framework" \
    -DVCPKG_INSTALL_OPTIONS="--x-buildtrees-root=$work/buildtrees;--x-packages-root=$work/packages" \
    > "$dir/configure.log" 2>&1 || fail "$name: configure: $(cat "$dir/configure.log")"
  installed=$dir/build/vcpkg_installed
  [ -f "$installed/vcpkg/info/ferrox_${expected}_x64-linux.list" ] ||
    fail "$name: vcpkg installed $(cd "$installed/vcpkg/info" && ls ferrox_* 2> /dev/null), not ferrox $expected"
  grep -q "set(PACKAGE_VERSION \"$expected\")" "$installed/x64-linux/share/ferrox/ferroxConfigVersion.cmake" ||
    fail "$name: the installed package is not $expected"
  grep -q "$installed/x64-linux/tools/ferrox/ferrox --manifest" "$dir/build/build.ninja" ||
    fail "$name: not the installed ferrox runs"
  expect_example_module "$name" "$dir" "$dir/build" "$work/reference.cpp" > /dev/null
  expect_quillet "$name" "$dir/build/greeter_host" "$expected"
  echo "$name: ferrox $expected installed and run, libquillet.so.$expected linked"
}

# expect_quillet <name> <program> <version>: the quillet it loads is that
# release's.
expect_quillet() {
  local library
  library=$(ldd "$2" | awk '$1 == "libquillet.so.1" { print $3 }')
  [ "$(basename "$(readlink -f "$library")")" = "libquillet.so.$3" ] ||
    fail "$1: the host loads $library ($(readlink -f "$library")), not quillet $3"
}

vcpkg_module stays "$old_baseline"
vcpkg_build stays "$old"
vcpkg_module pinned "$new_baseline" "$old"
vcpkg_build pinned "$old"
vcpkg_module latest "$new_baseline"
vcpkg_build latest "$new"
(cd "$work/stays" && vcpkg x-update-baseline) > "$work/update-baseline.log" 2>&1 ||
  fail "vcpkg x-update-baseline: $(cat "$work/update-baseline.log")"
grep -q "\"baseline\": \"$new_baseline\"" "$work/stays/vcpkg-configuration.json" ||
  fail "x-update-baseline left $(cat "$work/stays/vcpkg-configuration.json")"
echo "stays: vcpkg x-update-baseline moved the baseline to $new_baseline"
vcpkg_build stays "$new"

echo "== Conan: the remote of both releases"
conan_setup
# The README's commands run as a person types them, conan a program on PATH.
conan_command "$work/bin"
export PATH=$work/bin:$PATH
conan_home "$work/publisher"
start_conan_server "$work/server"
conan remote add company "$conan_url" > /dev/null
publish() {  # version
  local log
  # The archive from the company's artifact mirror, as above: Conan's
  # download cache holds it under its sha256 (from the release it is
  # used in on: Conan refuses to upload beside a cached file it never used).
  cp "$repo/dist/ferrox-$1.tar.gz" "$CONAN_HOME/download-cache/s/$(cut -d' ' -f1 "$repo/dist/ferrox-$1.tar.gz.sha256")"
  log=$(conan create "$repo/dist/conan/ferrox-$1" --build=missing -c tools.build:jobs="$(part_jobs)" 2>&1 &&
    conan upload "ferrox/$1" -r company -c 2>&1 && conan upload "jsoncpp/*" -r company -c 2>&1) ||
    fail "publishing $1: $log"
  echo "ferrox/$1 created and uploaded"
}

# A module author's home, with the remote alone: made, or taken up again.
author_home() {  # folder
  export CONAN_HOME=$1
  [ ! -d "$CONAN_HOME" ] || return 0
  mkdir -p "$CONAN_HOME"
  echo '{"remotes": []}' > "$CONAN_HOME/remotes.json"
  conan profile detect > /dev/null 2>&1
  conan remote add company "$conan_url" > /dev/null
}
range=$(readme_snippet README.md "conan range")
conan_module() {  # name
  cp -r examples/greeter "$work/$1"
  readme_snippet README.md conanfile.txt | sed "s|^ferrox/.*|$range|" > "$work/$1/conanfile.txt"
}

# conan_build <name> <expected version> [conan install arguments...]: the
# module installed, built and run; both requirements' ferrox (the tool that
# ran, the package quillet is linked from) of that version.
conan_build() {
  local name=$1 expected=$2 dir=$work/$1 refs
  shift 2
  # With a lock file, the README's install line as written, this check's
  # arguments after it.
  local install="conan install . --output-folder=build"
  if [ "${1:-}" = --lockfile=conan.lock ]; then
    install=$(readme_commands "$source/README.md" "conan locked install")
    shift
  fi
  (cd "$dir" && bash -c "$install"' "$@"' _ --build=never --format=json "$@") \
    > "$dir/graph.json" 2> "$dir/install.log" || fail "$name: conan install: $(cat "$dir/install.log")"
  refs=$(python3 -c 'import json, sys
nodes = json.load(open(sys.argv[1]))["graph"]["nodes"].values()
print(" ".join(sorted(n["context"] + ":" + n["ref"].split("#")[0] for n in nodes if n["name"] == "ferrox")))' \
    "$dir/graph.json")
  [ "$refs" = "build:ferrox/$expected host:ferrox/$expected" ] || fail "$name: installed $refs, not ferrox/$expected"
  (cd "$dir/build" && cmake .. -DCMAKE_TOOLCHAIN_FILE=conan_toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
    -DTAVORIN_INCLUDE_DIR="$source/tests/support/framework") > "$dir/configure.log" 2>&1 ||
    fail "$name: configure: $(cat "$dir/configure.log")"
  expect_example_module "$name" "$dir" "$dir/build" "$work/reference.cpp" > /dev/null
  expect_quillet "$name" "$dir/build/greeter_host" "$expected"
  echo "$name: ferrox/$expected installed for build and host, the module built and loaded"
}

publish "$old"
author_home "$work/author"
conan_module locked
(cd "$work/locked" && run_readme "$source/README.md" "conan lock" > "$work/lock.log" 2>&1) ||
  fail "the README's conan lock command: $(cat "$work/lock.log")"
grep -q "ferrox/$old" "$work/locked/conan.lock" || fail "the lock file holds no ferrox/$old: $(cat "$work/locked/conan.lock")"
echo "locked: conan.lock made with ferrox/$old on the remote"
export CONAN_HOME=$work/publisher
publish "$new"
author_home "$work/author"
conan_build locked "$old" --lockfile=conan.lock
author_home "$work/fresh-author"
conan_module ranged
conan_build ranged "$new"
# A cache that holds a match keeps it until --update.
author_home "$work/author"
conan_module cached
conan_build cached "$old"
conan_module updated
conan_build updated "$new" --update
echo "upgrades check passed"
