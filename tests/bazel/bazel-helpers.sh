# shellcheck shell=bash
# What the Bazel checks share, sourced with source and work set: the flags
# of an offline build, the consumer's targets, a checkout as a user lays it
# out, a build that logs what it ran, and the reading of that log.

# Debian's Bazel registers its Java toolchains even for C++ and would fetch
# rules_java and rules_cc; both come from here instead. Override paths must
# be absolute.
rules_java=$(dirname "$(dpkg -L bazel-rules-java | grep '/rules/java/WORKSPACE$')")
flags=(--jobs="${FERROX_JOBS:-$(nproc)}" --nosandbox_debug --symlink_prefix=/ --color=no --curses=no
  --override_repository=rules_java="$rules_java"
  --override_repository=rules_cc="$source/tests/bazel/standins/rules_cc"
  --incompatible_strict_action_env)
targets=(//alpha:alpha.so //beta:beta.so //:host @ferrox//:quillet)

checkout() {  # folder: ferrox and the consumer workspace, as a user lays them out
  copy_tree "$source" "$1/ferrox"
  local ws=$1/consumer
  cp -r "$source/tests/bazel/consumer" "$ws"
  for module in alpha beta; do
    cp "$source/tests/package/consumer/$module/"*.hpp "$source/tests/package/consumer/$module/module.manifest.json" "$ws/$module/"
  done
  cp "$source/tests/package/consumer/host.cpp" "$ws/"
  cp -r "$source/tests/support/framework" "$ws/framework"
  sed -i "s|@FERROX@|$1/ferrox|" "$ws/WORKSPACE"
}

build() {  # checkout, output root, extra flags...: runs the build, logs what ran
  local ws=$1/consumer root=$2
  shift 2
  # shellcheck disable=SC2154 # work is the sourcing script's own folder
  (cd "$ws" && bazel --output_user_root="$root" build "${flags[@]}" \
    --execution_log_json_file="$work/executed.json" "$@" "${targets[@]}") > "$work/build.log" 2>&1
}
ran() { python3 "$source/tests/bazel/executed.py" "$work/executed.json" "$@"; }
