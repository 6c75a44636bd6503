#!/usr/bin/env bash
# check_bazel_remote.sh <source>: ferrox's actions under Bazel remote
# execution, offline: Bazel's reference remote worker, built from Debian's
# source of Bazel against the classes Debian's Bazel server bundles, made to
# listen on 127.0.0.1 alone, each action run in its sandbox. The consumer is
# built once locally and once with every action executed on the worker, no
# cached result accepted: Bazel's execution log must name the worker as the
# runner of every action, ferrox's generations and the compiles of their
# sources among them, and every output must be the local build's bytes.
# Then from a fresh output root with the worker's cache: every action a
# cache hit. Last, a rule that reads a file it does not declare, which a
# local build lets pass, fails on the worker.
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
. "$source/scripts/helpers.sh"
worker_pid=
shutdown() {
  local root
  for root in "$work"/root-*; do
    if [ -d "$root" ]; then
      (cd "$work/c/consumer" && bazel --output_user_root="$root" shutdown 2> /dev/null) || true
    fi
  done
  if [ -n "$worker_pid" ]; then kill "$worker_pid" 2> /dev/null || true; wait "$worker_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap shutdown EXIT
. "$source/tests/bazel/bazel-helpers.sh"

echo "== the worker"
start=$SECONDS
server_jar=$(dpkg -L bazel-bootstrap-data | grep '/A-server.jar$')
worker_src=/usr/src/bazel-bootstrap/src/tools/remote/src/main/java/com/google/devtools/build/remote/worker
mkdir -p "$work/worker/src" "$work/worker/classes/main/tools" "$work/worker/work" "$work/worker/cas"
cp "$worker_src"/*.java "$worker_src"/http/*.java "$work/worker/src/"
# As shipped it listens on every interface.
grep -q 'NettyServerBuilder.forPort(workerOptions.listenPort)' "$work/worker/src/RemoteWorker.java" ||
  fail "the worker's source no longer has the line that chooses its address"
sed -i 's/NettyServerBuilder.forPort(workerOptions.listenPort)/NettyServerBuilder.forAddress(new java.net.InetSocketAddress("127.0.0.1", workerOptions.listenPort))/' \
  "$work/worker/src/RemoteWorker.java"
javac -nowarn -d "$work/worker/classes" -cp "$server_jar" "$work/worker/src"/*.java > "$work/javac.log" 2>&1 ||
  fail "javac: $(cat "$work/javac.log")"
# The worker runs each action in the linux-sandbox it finds among its
# classes.
cp "$(dpkg -L bazel-bootstrap | grep '/bazel/linux-sandbox$' | head -1)" "$work/worker/classes/main/tools/"
port=$(free_port)
java -cp "$server_jar:$work/worker/classes" com.google.devtools.build.remote.worker.RemoteWorker \
  --listen_port="$port" --work_path="$work/worker/work" --cas_path="$work/worker/cas" \
  --sandboxing --debug > "$work/worker.log" 2>&1 &
worker_pid=$!
for _ in $(seq 300); do
  grep -q "Starting gRPC server" "$work/worker.log" && break
  kill -0 "$worker_pid" 2> /dev/null || fail "the worker ended: $(cat "$work/worker.log")"
  sleep 0.1
done
grep -q "Starting gRPC server" "$work/worker.log" || fail "the worker did not start: $(cat "$work/worker.log")"
echo "worker built and listening on 127.0.0.1:$port: $((SECONDS - start)) s"
remote=(--remote_executor="grpc://127.0.0.1:$port" --spawn_strategy=remote --genrule_strategy=remote)

c=$work/c
checkout "$c"
outputs=(alpha/alpha_factories.cpp beta/beta_factories.cpp alpha/alpha.so beta/beta.so host
  external/ferrox/libquillet.so)
bazel_bin() { (cd "$c/consumer" && bazel --output_user_root="$1" info "${flags[@]}" bazel-bin 2> /dev/null); }
digests() { (cd "$1" && sha256sum "${outputs[@]}"); }

echo "== locally"
build "$c" "$work/root-local" || fail "local build: $(cat "$work/build.log")"
digests "$(bazel_bin "$work/root-local")" > "$work/local.sha256"

echo "== every action on the worker"
start=$SECONDS
build "$c" "$work/root-remote" "${remote[@]}" --noremote_accept_cached ||
  fail "remote build: $(cat "$work/build.log")"
grep -o '[0-9]* processes: .*' "$work/build.log" | tail -1
ran runners > "$work/runners.txt"
cat "$work/runners.txt"
read -r spawns on_worker <<<"$(head -1 "$work/runners.txt")"
if [ "$spawns" -eq 0 ] || [ "$spawns" -ne "$on_worker" ]; then fail "not every action ran on the worker"; fi
for action in "Generating component factories of //alpha:alpha_factories" \
    "Generating component factories of //beta:beta_factories" \
    "Compiling alpha/alpha_factories.cpp" "Compiling beta/beta_factories.cpp"; do
  grep -qxF "remote $action" "$work/runners.txt" || fail "not on the worker: $action"
done
bin=$(bazel_bin "$work/root-remote")
digests "$bin" | cmp "$work/local.sha256" - || fail "the worker's outputs differ from the local build's"
expect_modules_load "$bin/host" "$bin/alpha" "$bin/beta"
echo "every action on the worker, $spawns in all; every output the local build's bytes: $((SECONDS - start)) s"
actions=$(find "$work/worker/work" -mindepth 1 -maxdepth 1 -type d -name 'build-*' | wc -l)
echo "the worker's own record: $actions action folders kept (--debug)"
[ "$actions" -ge "$spawns" ] || fail "the worker kept $actions action folders for $spawns actions"
# ferrox's temporary lies beside its output, inside the action's folder,
# and is gone once the action has ended.
left=$(find "$work/worker/work" -name '.*.ferrox-*')
[ -z "$left" ] || fail "ferrox left its temporary in the worker's action folders: $left"
[ "$(ran environment FerroxFactories | sort -u)" = none ] ||
  fail "ferrox's generation was given an environment: $(ran environment FerroxFactories)"
echo "ferrox's generation: no temporary left in the action folders, no environment variable given"

echo "== a fresh output root, the worker's cache"
build "$c" "$work/root-cached" "${remote[@]}" || fail "cached build: $(cat "$work/build.log")"
read -r actions hits <<<"$(ran hits)"
echo "$hits of $actions actions from the worker's cache"
if [ "$actions" -eq 0 ] || [ "$hits" -ne "$actions" ]; then fail "$hits of $actions were cache hits"; fi

echo "== an undeclared input"
mkdir -p "$c/consumer/undeclared"
cp "$c/consumer/alpha/module.manifest.json" "$c/consumer/undeclared/"
cat > "$c/consumer/undeclared/BUILD" <<'BUILD'
# ferrox run on a manifest the rule does not name among its inputs.
genrule(
    name = "undeclared",
    outs = ["undeclared_factories.cpp"],
    cmd = "$(location @ferrox//:ferrox) --manifest undeclared/module.manifest.json --out-file $@ --include-headers Alpha.hpp",
    tools = ["@ferrox//:ferrox"],
)
BUILD
targets=(//undeclared)
# Outside a sandbox, as Bazel runs an action with --spawn_strategy=standalone.
build "$c" "$work/root-local" --spawn_strategy=standalone --genrule_strategy=standalone ||
  fail "an undeclared input, locally: $(cat "$work/build.log")"
if build "$c" "$work/root-remote" "${remote[@]}" --noremote_accept_cached; then
  fail "an undeclared input passed on the worker: $(cat "$work/build.log")"
fi
grep -q "^Failed to open manifest file$" "$work/build.log" ||
  fail "an undeclared input failed otherwise: $(cat "$work/build.log")"
echo "an undeclared input: passes locally outside a sandbox, fails on the worker with ferrox's message"

echo "== an undeclared output"
outside=$work/outside/gen.cpp
mkdir -p "$work/outside"
cat > "$c/consumer/undeclared/BUILD" <<BUILD
# ferrox writing a file outside its action's outputs, then the declared one.
genrule(
    name = "undeclared",
    srcs = ["module.manifest.json"],
    outs = ["undeclared_factories.cpp"],
    cmd = "\$(location @ferrox//:ferrox) --manifest \$< --out-file $outside --include-headers Alpha.hpp && cp $outside \$@",
    tools = ["@ferrox//:ferrox"],
)
BUILD
build "$c" "$work/root-local" --spawn_strategy=standalone --genrule_strategy=standalone ||
  fail "an undeclared output, locally: $(cat "$work/build.log")"
rm -f "$outside"
if build "$c" "$work/root-remote" "${remote[@]}" --noremote_accept_cached; then
  fail "an undeclared output passed on the worker: $(cat "$work/build.log")"
fi
grep -q "^Could not open out file at $outside$" "$work/build.log" ||
  fail "an undeclared output failed otherwise: $(cat "$work/build.log")"
[ ! -e "$outside" ] || fail "the worker let the action write $outside"
echo "an undeclared output: written locally outside a sandbox, refused in the worker's sandbox"
echo "bazel remote execution check passed"
