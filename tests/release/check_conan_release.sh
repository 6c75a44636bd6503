#!/usr/bin/env bash
# check_conan_release.sh <released repository>: ferrox from a Conan remote,
# offline, as a company hands it out and a module author takes it: Conan's
# own server on 127.0.0.1 (started and stopped here, one user with a
# password of this run's); the release's recipe created (its test_package
# builds and runs the example module) and uploaded with JsonCpp, binaries
# included; a fresh Conan home with that remote alone installs the module's
# requirements with --build=never and builds the module: the factories are
# the bytes of a plain build, the build context's ferrox runs, the module
# loads. Then the release's recipe with the README's MinGW-w64 host profile:
# conan create with its test_package succeeds, and that host loads the
# Windows module under Wine.
set -euo pipefail
repo=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
. scripts/helpers.sh
conan_setup
bash scripts/install-packages.sh --list scripts/parts/release.packages >&2
version=$(cat VERSION)
recipe=$repo/dist/conan/ferrox-$version
[ -f "$recipe/conandata.yml" ] || fail "no release recipe at $recipe"
work=$(mktemp -d)
stop() {
  stop_conan_server "$work/server"
  WINEPREFIX=$work/wine /usr/lib/wine/wineserver -k 2> /dev/null || true
  rm -rf "$work"
}
trap stop EXIT
reference_factories "$work/reference.cpp"

echo "== Conan's server on 127.0.0.1"
start_conan_server "$work/server"
port=${conan_url##*:}

echo "== the release's recipe, created and uploaded"
conan_home "$work/publisher"
conan remote add company "http://127.0.0.1:$port" > /dev/null
start=$SECONDS
before=$(find "$recipe" | sort)
log=$(conan create "$recipe" --build=missing -c tools.build:jobs="$(part_jobs)" 2>&1) || fail "conan create: $log"
grep -q "demo_Greeter: impl=demo::Greeter" <<<"$log" || fail "test_package ran no module: $log"
[ "$(find "$recipe" | sort)" = "$before" ] ||
  fail "conan create left files in the release's recipe: $(diff <(echo "$before") <(find "$recipe" | sort))"
echo "conan create (JsonCpp and ferrox built, test_package run): $((SECONDS - start)) s"
log=$(conan upload "ferrox/$version" -r company -c 2>&1 && conan upload "jsoncpp/*" -r company -c 2>&1) ||
  fail "conan upload: $log"
listed=$(conan list "*:*" -r company 2>&1)
for reference in "ferrox/$version" jsoncpp/1.9.6; do
  grep -q "$reference" <<<"$listed" || fail "the remote has no $reference: $listed"
done
grep -q "packages" <<<"$listed" || fail "the remote has no binaries: $listed"
echo "uploaded ferrox/$version and jsoncpp/1.9.6, recipes and binaries"

echo "== a fresh home with the remote alone: --build=never"
export CONAN_HOME=$work/author
mkdir -p "$CONAN_HOME"
echo '{"remotes": []}' > "$CONAN_HOME/remotes.json"
conan profile detect > /dev/null 2>&1
# The README's commands as a person pastes them, the remote's URL the test
# server's, in the example module's folder as it lies in a checkout (the
# framework's stand-in where its CMakeLists.txt looks by default).
conan_command "$work/bin"
export PATH=$work/bin:$PATH
run_readme README.md "conan remote" "https://conan.example.com=http://127.0.0.1:$port" > /dev/null ||
  fail "the README's conan remote command"
dir=$work/examples/greeter
mkdir -p "$work/examples" "$work/tests/support"
cp -r examples/greeter "$dir"
cp -r tests/support/framework "$work/tests/support/"
readme_snippet README.md conanfile.txt > "$dir/conanfile.txt"
(cd "$dir" && run_readme "$source/README.md" "conan install") > "$work/install.log" 2>&1 ||
  fail "the README's conan install commands: $(cat "$work/install.log")"
grep -qE "ferrox/$version#.*Download" "$work/install.log" || grep -q "Downloaded" "$work/install.log" ||
  fail "nothing was downloaded: $(cat "$work/install.log")"
tool=$(grep -rhoE "/[^ \"]*/bin/ferrox\"? --manifest" "$dir/build/CMakeFiles" | head -1 | sed 's/"\? --manifest//')
case $tool in "$CONAN_HOME"/p/*) ;; *) fail "the module runs '$tool', not the downloaded package's ferrox" ;; esac
echo "ferrox that runs: $tool"
expect_example_module "remote" "$dir" "$dir/build" "$work/reference.cpp"

# cross_create <profile> <title>: the release's recipe created for that host
# profile, the build context the machine's, its test build kept in
# $work/<profile>-test; conan's output in log.
cross_create() {
  local start=$SECONDS
  log=$(conan create "$recipe" -pr:h "$1" -pr:b default --build=missing -c tools.build:jobs="$(part_jobs)" \
    -c tools.cmake.cmake_layout:test_folder="$work/$1-test" 2>&1) || fail "conan create for $2: $log"
  echo "conan create for $2 (test_package built): $((SECONDS - start)) s"
}

echo "== conan create for Windows: MinGW-w64 host profile, Linux build profile"
export CONAN_HOME=$work/publisher
readme_snippet README.md "conan mingw profile" > "$CONAN_HOME/profiles/mingw"
# The test build kept where Wine can run it.
cross_create mingw Windows
host=$(find "$work/mingw-test" -name greeter_host.exe | head -1)
[ -n "$host" ] || fail "the Windows test_package built no greeter_host.exe: $log"
x86_64-w64-mingw32-objdump -f "$host" | grep 'file format pei-x86-64' > /dev/null || fail "$host is not PE32+"
quillet=$(dirname "$(find "$CONAN_HOME/p" -name libquillet.dll | head -1)")
[ -f "$quillet/libquillet.dll" ] || fail "no libquillet.dll in the Windows package"
run_greeter_under_wine Windows "$(dirname "$host")" "$quillet" "$work/wine"
rm -rf "$recipe/test_package/build"
echo "Windows: test_package's host loads the module under Wine"

echo "== conan create for arm64: the README's armv8 host profile, Linux build profile"
readme_snippet README.md "conan arm64 profile" > "$CONAN_HOME/profiles/arm64"
cross_create arm64 arm64
host=$(find "$work/arm64-test" -name greeter_host -type f | head -1)
[ -n "$host" ] || fail "the arm64 test_package built no greeter_host: $log"
aarch64-linux-gnu-readelf -h "$host" | grep "Machine: *AArch64" > /dev/null || fail "$host is not arm64's"
tool=$(grep -rhoE "/[^ \"]*/bin/ferrox\"? --manifest" "$(dirname "$host")" 2>/dev/null | head -1 | sed 's/"\? --manifest//')
[ -z "$tool" ] || file "$tool" | grep "x86-64" > /dev/null || fail "the arm64 build ran '$tool', not the build context's ferrox"
enable_qemu_binfmt aarch64
output=$(cd "$(dirname "$host")" && as_target aarch64-linux-gnu ./greeter_host 2>&1) ||
  fail "the arm64 host failed under qemu: $output"
expect_greeter_output arm64 "$output"
rm -rf "$recipe/test_package/build"
echo "arm64: test_package's host loads the module under qemu"
echo "Conan remote check passed"
