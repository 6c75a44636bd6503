#!/usr/bin/env bash
# check_bazel.sh <source> <ferrox>: builds the package test's two modules
# and host from a workspace of their own that takes ferrox as an external
# repository, with Debian's Bazel, offline, in an output root of its own:
# the generated source is the bytes <ferrox> (the CMake build) writes, the
# modules load and their factories work, quillet exports LogService, a
# manifest edit reruns that module's generation, compile and link alone, an
# edit that changes nothing generated recompiles nothing, and a bad
# manifest fails the build with ferrox's own message. Then the same build
# from a second checkout at another path, in a fresh output root, takes
# every action from a shared HTTP cache, and with the cache down a build
# warns and still succeeds.
set -euo pipefail
source=$(cd "$1" && pwd)
cmake_ferrox=$2
work=$(mktemp -d)
. "$source/scripts/helpers.sh"
# Bazel servers outlive their builds; each is shut down from its workspace.
shutdown() {
  local ws root
  for ws in "$work/a/consumer:$work/root-a" "$work/b/other/place/consumer:$work/root-b"; do
    root=${ws#*:}
    ws=${ws%%:*}
    if [ -d "$root" ]; then (cd "$ws" && bazel --output_user_root="$root" shutdown 2> /dev/null) || true; fi
  done
  stop_cache_server "$work/cache"
  rm -rf "$work"
}
trap shutdown EXIT

. "$source/tests/bazel/bazel-helpers.sh"

expect_ran() {  # title, expected progress messages (one a line)
  [ "$(ran)" = "$2" ] || fail "$1 ran:
$(ran)
not:
$2"
}

# The README's WORKSPACE snippet is the one tried here.
grep -v -e '^workspace(' -e 'path = ' -e '^$' "$source/tests/bazel/consumer/WORKSPACE" |
  while IFS= read -r line; do
    grep -qxF "    $line" "$source/README.md" || fail "the README's WORKSPACE snippet lacks: $line"
  done

start_cache_server "$work/cache"
remote=(--remote_cache="$cache_url/bazel")

echo "== first checkout"
a=$work/a
checkout "$a"
start=$SECONDS
build "$a" "$work/root-a" "${remote[@]}" || fail "first build: $(cat "$work/build.log")"
echo "first build: $((SECONDS - start)) s, $(ran hits | cut -d' ' -f1) actions"
bin=$(cd "$a/consumer" && bazel --output_user_root="$work/root-a" info "${flags[@]}" bazel-bin 2> /dev/null)
"$cmake_ferrox" --manifest "$a/consumer/alpha/module.manifest.json" --out-file "$work/alpha.cpp" \
  --include-headers Alpha.hpp
cmp "$work/alpha.cpp" "$bin/alpha/alpha_factories.cpp" ||
  fail "Bazel's generated source differs from the CMake-built ferrox's"
expect_modules_load "$bin/host" "$bin/alpha" "$bin/beta"
nm -D --defined-only "$bin/external/ferrox/libquillet.so" | grep " _ZTIN7tavorin10logservice10LogServiceE$" > /dev/null ||
  fail "libquillet.so does not export LogService's type information"

# edit | what must run. A nothing-changed build runs nothing.
while IFS='|' read -r title edit expected; do
  eval "$edit"
  build "$a" "$work/root-a" "${remote[@]}" || fail "$title: $(cat "$work/build.log")"
  expect_ran "$title" "$(tr ';' '\n' <<<"$expected" | sed '/^$/d')"
done <<EOF
nothing to do||
beta gains an interface|sed -i 's/"beta::IShout"/&, "beta::IWhisper"/' "$a/consumer/beta/module.manifest.json"|Compiling beta/beta_factories.cpp;Generating component factories of //beta:beta_factories;Linking beta/beta.so
alpha's manifest reformatted|sed -i 's/^ *//' "$a/consumer/alpha/module.manifest.json"|Generating component factories of //alpha:alpha_factories
EOF
"$bin/host" "$bin/beta/beta.so" beta_Shout | grep 'services=\[beta::IShout,beta::IWhisper\]' > /dev/null ||
  fail "beta was not rebuilt with its new interface"

sed -i 's/"alpha::Echo"/""/' "$a/consumer/alpha/module.manifest.json"
if build "$a" "$work/root-a" "${remote[@]}"; then fail "a bad manifest built: $(cat "$work/build.log")"; fi
grep -q "^Invalid value for the name 'implementation-class'. Expected non-empty string$" "$work/build.log" ||
  fail "bad manifest: $(cat "$work/build.log")"

# One server at a time: the first goes before the second starts.
server_peak() {  # checkout, output root
  local pid
  pid=$(cd "$1/consumer" && bazel --output_user_root="$2" info "${flags[@]}" server_pid 2> /dev/null)
  echo "Bazel server of $1: peak $(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$pid/status") MiB resident"
  (cd "$1/consumer" && bazel --output_user_root="$2" shutdown 2> /dev/null)
}
server_peak "$a" "$work/root-a"

echo "== second checkout, another path, a fresh output root"
b=$work/b/other/place
checkout "$b"
build "$b" "$work/root-b" "${remote[@]}" || fail "second checkout: $(cat "$work/build.log")"
read -r actions hits <<<"$(ran hits)"
echo "second checkout: $hits of $actions actions from the remote cache"
[ "$actions" -gt 0 ] || fail "second checkout: no actions: $(ran)"
[ "$hits" -eq "$actions" ] ||
  fail "second checkout: $hits of $actions actions were remote cache hits: $(ran)"

echo "== the cache down"
stop_cache_server "$work/cache"
sed -i 's/"alpha::IEcho"]/"alpha::IEcho", "alpha::ILog"]/' "$b/consumer/alpha/module.manifest.json"
build "$b" "$work/root-b" "${remote[@]}" || fail "build with the cache down: $(cat "$work/build.log")"
grep -q "WARNING.*[Rr]emote [Cc]ache" "$work/build.log" ||
  fail "no warning with the cache down: $(cat "$work/build.log")"
server_peak "$b" "$work/root-b"
echo "bazel check passed"
