#!/usr/bin/env bash
# check_codegen.sh <build> <source>: `cmake --build <dir> --target codegen`
# writes every module's factories and compiles none of the modules, after
# which every file compile_commands.json names exists (so clangd can open a
# module before its first build), and a build then compiles without
# generating again. Against the installed package with each generator, the
# example project as it stands, and ferrox as a subproject. Needs CMake 3.31
# or later, the first with a codegen target.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/scripts/helpers.sh"

version=$(cmake --version | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
cmake --install "$build" --prefix "$work/prefix" > /dev/null
prefix=$work/prefix

named_files_exist() {  # binary dir
  python3 - "$1/compile_commands.json" <<'PY' || fail "compile_commands.json names a missing file"
import json, os, sys
missing = [e["file"] for e in json.load(open(sys.argv[1])) if not os.path.exists(e["file"])]
print("\n".join(missing))
sys.exit(1 if missing else 0)
PY
}

# CMake 3.31's Ninja generator leaves the codegen targets of subdirectories
# out of the top-level one; each folder's own is there.
codegen_targets() {  # generator
  if [ "$1" = Ninja ] && [[ $version == 3.31.* ]]; then
    echo "alpha/codegen beta/codegen"
  else
    echo codegen
  fi
}

alpha_object=alpha/CMakeFiles/alpha.dir/alpha_factories.cpp.o
beta_object=beta/CMakeFiles/beta.dir/gen/beta_generated.cpp.o
src="$work/con sumer/src"
mkdir -p "$work/con sumer"
cp -r "$source/tests/package/consumer" "$src"
for generator in Ninja "Unix Makefiles"; do
  echo "== installed, $generator"
  bin="$work/con sumer/bin-$generator"
  # The consumer asks for the policies of 3.16 only; the command line gives
  # it the one the codegen target needs.
  configure "$src" "$bin" "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_POLICY_DEFAULT_CMP0171=NEW
  read -ra targets <<<"$(codegen_targets "$generator")"
  log=$(cmake --build "$bin" --target "${targets[@]}" 2>&1) || fail "codegen: $log"
  expect_work "codegen" "$log" "alpha beta" ""
  named_files_exist "$bin"
  log=$(cmake --build "$bin" -j2 2>&1) || fail "build after codegen: $log"
  expect_work "build after codegen" "$log" "" \
    "CMakeFiles/host.dir/host.cpp.o $alpha_object $beta_object"
done

echo "== the example, Ninja"
cp -r "$source/examples/greeter" "$work/greeter"
configure "$work/greeter" "$work/greeter/build" Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
log=$(cmake --build "$work/greeter/build" --target codegen 2>&1) || fail "codegen: $log"
expect_work "example codegen" "$log" "greeter" ""
named_files_exist "$work/greeter/build"

echo "== subdirectory, Ninja"
bin="$work/con sumer/bin-sub"
configure "$src" "$bin" Ninja -DFERROX_FROM=subdirectory -DFERROX_SOURCE="$source" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_POLICY_DEFAULT_CMP0171=NEW --no-warn-unused-cli
read -ra targets <<<"$(codegen_targets Ninja)"
log=$(cmake --build "$bin" -j2 --target "${targets[@]}" 2>&1) || fail "codegen: $log"
[ "$(generated "$log")" = "alpha beta" ] || fail "subdirectory codegen generated: $log"
# ferrox itself is built to run; no module and no host is compiled.
! grep -E "Building CXX object (alpha|beta|CMakeFiles/host)" <<<"$log" ||
  fail "subdirectory codegen compiled a module: $log"
named_files_exist "$bin"
echo "codegen check passed with CMake $version"
