#!/usr/bin/env bash
# check_ccache.sh <build> <source>: builds the example module against the
# installed package from two checkouts at different paths, each with a
# local ccache of its own and one shared HTTP storage: the second tree's
# compiles of the generated factories and of the module's own source are
# remote hits (the host's command line names the module by its absolute
# path, so it misses, as it should). With the storage down a build still
# succeeds, and ccache counts the failed lookup.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$source/scripts/helpers.sh"
trap 'stop_cache_server "$work/cache"; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
start_cache_server "$work/cache"
storage=$cache_url/ccache

# The example as each checkout builds it; ccache's base_dir at the tree's
# root makes the paths inside it relative. Prints what each compile was.
build_example() {  # checkout, storage
  local tree=$1 example=$1/examples/greeter
  export CCACHE_DIR=$tree/.ccache CCACHE_BASEDIR=$tree CCACHE_REMOTE_STORAGE=$2 \
    CCACHE_LOGFILE=$tree/ccache.log
  strict_configure -S "$example" -B "$example/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  cmake --build "$example/build" > "$work/build.log" 2>&1 || fail "build in $tree: $(cat "$work/build.log")"
  python3 - "$CCACHE_LOGFILE" <<'PY'
import re, sys
sources, remote = {}, set()
for line in open(sys.argv[1]):
    match = re.match(r"\[\S+ +(\d+) *\] (Source file|Result): (.*)", line)
    if match and match[2] == "Source file":
        sources[match[1]] = match[3].split("/")[-1]
    elif match and match[3] == "remote_storage_hit":
        remote.add(match[1])
for pid, name in sorted(sources.items(), key=lambda item: item[1]):
    print(name, "remote hit" if pid in remote else "compiled")
PY
}

copy_tree "$source" "$work/a"
copy_tree "$source" "$work/b/elsewhere"
first=$(build_example "$work/a" "$storage")
[ "$first" = "$(printf '%s\n' "Greeter.cpp compiled" "greeter_factories.cpp compiled" "host.cpp compiled")" ] ||
  fail "first tree: $first"
second=$(build_example "$work/b/elsewhere" "$storage")
echo "second tree: ${second//$'\n'/ }"
[ "$second" = "$(printf '%s\n' "Greeter.cpp remote hit" "greeter_factories.cpp remote hit" "host.cpp compiled")" ] ||
  fail "second tree: $second"

stop_cache_server "$work/cache"
touch "$work/b/elsewhere/examples/greeter/Greeter.cpp"
rm -rf "$work/b/elsewhere/.ccache"
build_example "$work/b/elsewhere" "$storage" > /dev/null
errors=$(CCACHE_DIR=$work/b/elsewhere/.ccache ccache --print-stats | awk '$1 == "remote_storage_error" { print $2 }')
[ "${errors:-0}" -ge 1 ] || fail "ccache counted no failed lookup with the storage down"
echo "ccache check passed"
