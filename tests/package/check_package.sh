#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the prefix, and uses it as a
# module author would, with each generator: the example module builds and
# loads; a project of two modules (in subdirectories, under a path with a
# space) regenerates and recompiles exactly what each edit calls for; a
# toolchain file or an emulator runs ferrox when cross-compiling, and
# without either the build host's ferrox is found. Then a
# Meson project does the same through pkg-config, unless the third argument
# is --without-meson (a Meson too old for the consumer, as Debian 11's).
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
meson=yes
[ "${3:-}" != --without-meson ] || meson=no
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
framework=$source/tests/support/framework

. "$source/scripts/helpers.sh"

cmake --install "$build" --prefix "$work/stage" > /dev/null
mv "$work/stage" "$work/prefix"  # the tree must not depend on where it was installed
prefix=$work/prefix
for file in bin/ferrox lib/libquillet.so lib/libquillet.so.1 lib/libquillet.so.1.0.0 \
    include/tavorin/logservice/LogService.hpp lib/cmake/ferrox/ferroxConfig.cmake \
    lib/cmake/ferrox/ferroxConfigVersion.cmake lib/cmake/ferrox/ferroxTargets.cmake \
    lib/cmake/ferrox/FerroxAddFactories.cmake lib/pkgconfig/quillet.pc \
    lib/cmake/ferrox/quilletTargets.cmake lib/pkgconfig/ferrox.pc \
    share/man/man1/ferrox.1 share/ferrox/ferrox-manifest-v1.schema.json; do
  [ -e "$prefix/$file" ] || fail "installed tree lacks $file"
done

# pkg-config must name the include and library directories of the tree.
check_pkg_config() {
  local tree=$1 libdir=$2 flags
  flags=$(PKG_CONFIG_PATH=$tree/$libdir/pkgconfig pkg-config --cflags --libs quillet)
  read -r include library lib <<<"$flags"
  [ "$(realpath "${include#-I}")" = "$tree/include" ] || fail "pkg-config gives '$flags'"
  [ "$(realpath "${library#-L}")" = "$tree/$libdir" ] || fail "pkg-config gives '$flags'"
  [ "$lib" = "-lquillet" ] || fail "pkg-config gives '$flags'"
}
check_pkg_config "$prefix" lib
tool=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --variable=ferrox ferrox)
[ "$(realpath "$tool")" = "$prefix/bin/ferrox" ] || fail "ferrox.pc names '$tool'"

configure_against_prefix() {  # as configure
  configure "$@" -DCMAKE_PREFIX_PATH="$prefix"
}

alpha_object=alpha/CMakeFiles/alpha.dir/alpha_factories.cpp.o
beta_object=beta/CMakeFiles/beta.dir/gen/beta_generated.cpp.o

for generator in Ninja "Unix Makefiles"; do
  echo "== $generator"
  rm -rf "$work/greeter" "$work/con sumer"

  # The example, as the README tells it.
  cp -r "$source/examples/greeter" "$work/greeter"
  configure_against_prefix "$work/greeter" "$work/greeter/build" "$generator"
  cmake --build "$work/greeter/build" -j2 > "$work/build.log" 2>&1 || fail "$(cat "$work/build.log")"
  output=$("$work/greeter/build/greeter_host")
  expect_greeter_output "the example, $generator" "$output"

  src="$work/con sumer/src"
  bin="$work/con sumer/bin"
  mkdir -p "$work/con sumer"
  cp -r "$source/tests/package/consumer" "$src"
  configure_against_prefix "$src" "$bin" "$generator"
  build() { cmake --build "$bin" -j2 2>&1; }
  log=$(build) || fail "first build: $log"
  expect_work "first build" "$log" "alpha beta" \
    "CMakeFiles/host.dir/host.cpp.o $alpha_object $beta_object"
  [ "$(cat "$bin/beta_source.txt")" = "$bin/beta/gen/beta_generated.cpp" ] ||
    fail "OUTPUT_VARIABLE gave '$(cat "$bin/beta_source.txt")'"
  [ -f "$bin/beta/gen/beta_generated.cpp" ] || fail "no beta/gen/beta_generated.cpp"
  expect_modules_load "$bin/host" "$bin/alpha" "$bin/beta"

  # edit | generated | compiled. Edits that leave the text as it was must
  # regenerate but compile nothing.
  while IFS='|' read -r title edit gen objects; do
    sleep 1  # a coarse file clock must see the edit as newer
    eval "$edit"
    log=$(build) || fail "$title: $log"
    expect_work "$title" "$log" "$gen" "$objects"
  done <<EOF
nothing to do|||
ferrox rebuilt|touch "$prefix/bin/ferrox"|alpha beta|
alpha's manifest reformatted|sed -i 's/^ *//' "$src/alpha/module.manifest.json"|alpha|
alpha's cardinality changed|sed -i 's/1\.\.1/0..n/' "$src/alpha/module.manifest.json"|alpha|
alpha's DEPENDS file touched|touch "$src/alpha/alpha.extra"|alpha|
beta gains an interface|sed -i 's/"beta::IShout"/&, "beta::IWhisper"/' "$src/beta/module.manifest.json"|beta|$beta_object
still nothing to do|||
EOF
  "$bin/host" "$bin/beta/beta.so" beta_Shout | grep 'services=\[beta::IShout,beta::IWhisper\]' > /dev/null ||
    fail "beta was not rebuilt with its new interface"

  # A failed generation leaves nothing that a later build takes as done.
  cp "$src/alpha/module.manifest.json" "$work/alpha.good"
  sleep 1
  sed -i 's/"alpha::Echo"/""/' "$src/alpha/module.manifest.json"
  for attempt in first second; do
    if log=$(build); then fail "$attempt build after a bad edit succeeded: $log"; fi
    grep -q "Invalid value for the name 'implementation-class'. Expected non-empty string" \
      <<<"$log" || fail "$attempt failed build: $log"
  done
  sleep 1
  cp "$work/alpha.good" "$src/alpha/module.manifest.json"
  log=$(build) || fail "build after the mend: $log"
  expect_work "manifest mended" "$log" "alpha" ""

  # Cross-compiling: a toolchain file names the ferrox to run, or an
  # emulator to run the installed one through.
  # shellcheck disable=SC2016 # the written scripts expand them
  printf '#!/bin/sh\necho "$0" >> "%s"\nexec "$@"\n' "$work/ran.log" > "$work/emulator"
  # The host's ferrox is a copy, so that the package's own can be made
  # unrunnable, as a target's program is.
  cp "$prefix/bin/ferrox" "$work/real-ferrox"
  # shellcheck disable=SC2016 # the written scripts expand them
  printf '#!/bin/sh\necho "$0" >> "%s"\nexec "%s" "$@"\n' "$work/ran.log" "$work/real-ferrox" \
    > "$work/host-ferrox"
  chmod +x "$work/emulator" "$work/host-ferrox"
  for setting in "FERROX_EXECUTABLE \"$work/host-ferrox\"" \
      "CMAKE_CROSSCOMPILING_EMULATOR \"$work/emulator\""; do
    printf 'set(CMAKE_SYSTEM_NAME Linux)\nset(%s)\n' "$setting" > "$work/toolchain.cmake"
    rm -rf "$bin-cross" "$work/ran.log"
    configure_against_prefix "$src" "$bin-cross" "$generator" \
      -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake"
    log=$(cmake --build "$bin-cross" -j2 2>&1) || fail "cross build with $setting: $log"
    [ "$(wc -l < "$work/ran.log")" -eq 2 ] || fail "$setting: ferrox did not run through it"
  done

  # Neither set: the build host's ferrox is found where a package manager
  # puts host tools (CMAKE_PROGRAM_PATH, PATH), never the target's one in
  # the root path, which here is the installed prefix.
  mkdir -p "$work/host-bin"
  cp "$work/host-ferrox" "$work/host-bin/ferrox"
  cross() {  # title, toolchain lines, environment...
    local title=$1 lines=$2
    shift 2
    cat > "$work/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_FIND_ROOT_PATH "$prefix")
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
$lines
TOOLCHAIN
    rm -rf "$bin-cross" "$work/ran.log"
    env "$@" bash "$source/scripts/strict-configure.sh" -S "$src" -B "$bin-cross" -G "$generator" \
      -DTAVORIN_INCLUDE_DIR="$framework" -DCMAKE_PREFIX_PATH=/ \
      -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" > "$work/configure.log" 2>&1
  }
  for way in "CMAKE_PROGRAM_PATH|set(CMAKE_PROGRAM_PATH \"$work/host-bin\")|" \
      "PATH||PATH=$work/host-bin:$PATH"; do
    IFS='|' read -r title lines environment <<<"$way"
    # shellcheck disable=SC2086 # nothing, or one NAME=value word
    cross "$title" "$lines" $environment || fail "cross configure, ferrox on $title: $(cat "$work/configure.log")"
    log=$(cmake --build "$bin-cross" -j2 2>&1) || fail "cross build, ferrox on $title: $log"
    [ "$(wc -l < "$work/ran.log")" -eq 2 ] || fail "cross build did not run the host's ferrox on $title"
  done
  # The package found through CMAKE_PREFIX_PATH, as package managers and
  # most users find it, with no root path: its own program, built for the
  # target, must not run; the host's on PATH does.
  cp "$prefix/bin/ferrox" "$work/package-ferrox"
  printf '#!/bin/sh\necho "the target ferrox ran" >&2\nexit 1\n' > "$prefix/bin/ferrox"
  printf 'set(CMAKE_SYSTEM_NAME Linux)\n' > "$work/toolchain.cmake"
  rm -rf "$bin-cross" "$work/ran.log"
  PATH=$work/host-bin:$PATH configure_against_prefix "$src" "$bin-cross" "$generator" \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake"
  log=$(cmake --build "$bin-cross" -j2 2>&1) || fail "cross build, package on CMAKE_PREFIX_PATH: $log"
  [ "$(wc -l < "$work/ran.log")" -eq 2 ] || fail "cross build did not run the host's ferrox: $log"
  # The package's own folder first on PATH, as a user's shell may have it:
  # its program is known by the location its build type gives it
  # (IMPORTED_LOCATION_<CONFIG>) and passed over for the host's.
  grep -q 'IMPORTED_LOCATION_[A-Z]' "$prefix"/lib/cmake/ferrox/ferroxTargets-*.cmake ||
    fail "the package names no location of a build type"
  rm -rf "$bin-cross" "$work/ran.log"
  PATH=$prefix/bin:$work/host-bin:$PATH configure_against_prefix "$src" "$bin-cross" "$generator" \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake"
  grep -qx "FERROX_HOST_EXECUTABLE:FILEPATH=$work/host-bin/ferrox" "$bin-cross/CMakeCache.txt" ||
    fail "with the package's bin first on PATH the host tool is $(grep FERROX_HOST_EXECUTABLE "$bin-cross/CMakeCache.txt")"
  log=$(cmake --build "$bin-cross" -j2 2>&1) || fail "cross build, the package's bin first on PATH: $log"
  [ "$(wc -l < "$work/ran.log")" -eq 2 ] || fail "cross build, the package's bin first on PATH: $log"
  cp -p "$work/package-ferrox" "$prefix/bin/ferrox"

  # Found nowhere: the message says where it looked. (A ferrox installed on
  # this machine's own PATH would be found, rightly.) The Debian check
  # installs one there while it holds the system's packages, so this looks
  # only while that check does not run.
  (
    hold_machine_lock system-packages
    if ! command -v ferrox > /dev/null; then
      if cross nowhere ""; then fail "cross configure without a host ferrox succeeded"; fi
      # CMake wraps the message's lines.
      tr -s ' \n' '  ' < "$work/configure.log" |
        grep -qE "no ferrox for the build host was found; the package's own program is the target's. Looked in: .*/bin \(PATH\)" ||
        fail "cross configure without a host ferrox: $(cat "$work/configure.log")"
    fi
  )
done

echo "== a module that asks for an old CMake's policies"
# The oldest minimum the running CMake accepts (3.1 for CMake 3, 3.5 for
# CMake 4): the package's commands must keep their own policies, with a
# host ferrox on CMAKE_PROGRAM_PATH making the host lookup run. Such a
# minimum is deprecated, so this configure alone is not strict: it must
# give no error and only that deprecation.
old_minimum=3.1
[ "$(cmake --version | sed -n '1s/cmake version \([0-9]*\).*/\1/p')" -ge 4 ] && old_minimum=3.5
rm -rf "$work/old"
cp -r "$source/examples/greeter" "$work/old"
sed -i "s/^cmake_minimum_required(VERSION .*)\$/cmake_minimum_required(VERSION $old_minimum)/" \
  "$work/old/CMakeLists.txt"
grep -q "^cmake_minimum_required(VERSION $old_minimum)\$" "$work/old/CMakeLists.txt" || fail "no old minimum set"
rm -f "$work/ran.log"
cmake -S "$work/old" -B "$work/old/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_PROGRAM_PATH="$work/host-bin" -DTAVORIN_INCLUDE_DIR="$framework" > "$work/old.log" 2>&1 ||
  fail "configure with cmake_minimum_required($old_minimum): $(cat "$work/old.log")"
! grep -qE "^CMake (Warning|Error)" "$work/old.log" ||
  fail "configure with cmake_minimum_required($old_minimum) gave a diagnostic: $(cat "$work/old.log")"
log=$(cmake --build "$work/old/build" 2>&1) || fail "build with cmake_minimum_required($old_minimum): $log"
[ "$(wc -l < "$work/ran.log")" -eq 1 ] || fail "cmake_minimum_required($old_minimum): the host ferrox did not run"
echo "cmake_minimum_required($old_minimum): configured, the host's ferrox ran"

if [ "$meson" = no ]; then
  echo "package check passed, without Meson"
  exit 0
fi
echo "== Meson"
# The same modules and host, with Meson, finding ferrox and quillet through
# pkg-config in the moved prefix.
msrc="$work/meson src"
mbin="$work/meson build"
cp -r "$source/tests/package/consumer" "$msrc"
cp "$source/tests/package/meson/meson.build" "$source/tests/package/meson/meson_options.txt" "$msrc"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
meson setup "$mbin" "$msrc" -Dtavorin_include_dir="$framework" > "$work/meson.log" 2>&1 ||
  fail "meson setup: $(cat "$work/meson.log")"
mbuild() { meson compile -C "$mbin" 2>&1; }
# What a Meson build generated.
mgenerated() { sed -n 's/.*Generating \([a-z]*\)_factories.*/\1/p' <<<"$1" | LC_ALL=C sort | xargs; }
log=$(mbuild) || fail "meson first build: $log"
[ "$(mgenerated "$log")" = "alpha beta" ] || fail "meson first build: $log"
expect_modules_load "$mbin/host" "$mbin" "$mbin"
log=$(mbuild) || fail "meson second build: $log"
grep -q "ninja: no work to do" <<<"$log" || fail "meson second build did work: $log"
sleep 1
sed -i 's/"alpha::IEcho"]/"alpha::IEcho", "alpha::ILog"]/' "$msrc/alpha/module.manifest.json"
log=$(mbuild) || fail "meson build after an edit: $log"
[ "$(mgenerated "$log")" = "alpha" ] || fail "meson build after alpha's edit: $log"
"$mbin/host" "$mbin/alpha.so" alpha_Echo | grep 'services=\[alpha::IEcho,alpha::ILog\]' > /dev/null ||
  fail "alpha was not rebuilt with its new interface"
sleep 1
sed -i 's/"alpha::Echo"/""/' "$msrc/alpha/module.manifest.json"
if log=$(mbuild); then fail "meson build of a bad manifest succeeded: $log"; fi
grep -q "Invalid value for the name 'implementation-class'. Expected non-empty string" <<<"$log" ||
  fail "meson build of a bad manifest: $log"
echo "package check passed"
