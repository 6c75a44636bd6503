#!/usr/bin/env bash
# The helpers of the test command's parts and of the checks they and ctest
# run, sourced by each. Sourcing it finds the tree it belongs to (paths
# inside this tree are found from this file's place) and defines
# functions; each says beside its name what it takes and, for the few that
# set their caller's variables or environment, what it sets.

# The tree this file belongs to, found where it is sourced (its path may be
# relative to the folder of that moment).
helpers_tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
helpers_root() { echo "$helpers_tree"; }

# A signal ends the script through exit, so its EXIT trap still stops what
# it started (a server, Wine, Bazel), as at any other end: the test command
# passes Ctrl-C on to its parts as SIGTERM.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() { echo "FAIL: $*"; exit 1; }

# part_jobs: the jobs each build, test run or package build of a part may
# use: the test command's share of the processors for each part it runs at
# once (FERROX_JOBS), or every processor for a part run alone. So --jobs
# and the parts' own jobs together never ask for more than the processors.
part_jobs() { echo "${FERROX_JOBS:-$(nproc)}"; }

# The file of a lock that parts of this tree running at once take turns
# on (a shared build, apt); what the whole machine shares takes
# hold_machine_lock's.
lock_file() {  # name
  mkdir -p "$(helpers_root)/build/locks"
  echo "$(helpers_root)/build/locks/$1.lock"
}

# with_lock <name> <command...>: runs the command holding the lock.
with_lock() {
  local file
  file=$(lock_file "$1")
  shift
  flock "$file" "$@"
}

# run_suite <build directory> [cmake arguments...]: the strict configure, a
# build with warnings as errors, and every test ctest knows of.
run_suite() {
  local build=$1 root
  shift
  root=$(helpers_root)
  bash "$root/scripts/strict-configure.sh" -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DFERROX_WERROR=ON "$@"
  cmake --build "$build" -j"$(part_jobs)"
  ctest --test-dir "$build" --output-on-failure -j"$(part_jobs)"
}

# hold_lock_file <path>: takes the lock of that file for the rest of the
# calling script (its children hold it too).
hold_lock_file() {
  local fd
  exec {fd}> "$1"
  flock "$fd"
}

# hold_lock <name>: as with_lock, for the rest of the calling script.
hold_lock() { hold_lock_file "$(lock_file "$1")"; }

# hold_machine_lock <name>: as hold_lock, for what the whole machine shares
# (its installed packages): every tree on it, a release's unpacked copy
# among them, takes turns on the same lock.
hold_machine_lock() { hold_lock_file "${TMPDIR:-/tmp}/ferrox-$1.lock"; }

# as_root <command...>: runs it as root (through sudo for another user).
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# clean_root <folder> <packages, comma-separated> [architecture]: a fresh
# root of this machine's Debian release in that folder, made by mmdebstrap
# from the machine's own apt sources, with those packages and nothing of the
# host's; of another architecture (arm64, say), run through qemu-user
# (enable_qemu_binfmt first).
clean_root() {
  local file sources=()
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ ! -s "$file" ] || sources+=("$file")
  done
  # shellcheck disable=SC1091 # the machine's own file
  as_root mmdebstrap --quiet --variant=minbase --architectures="${3:-$(dpkg --print-architecture)}" \
    --include="$2" "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$1" "${sources[@]}"
}

# enable_qemu_binfmt <qemu processor names...>: the kernel runs programs of
# those processors (aarch64, arm, ...) through qemu-user-static, whatever
# starts them; binfmt_misc mounted where it is not.
enable_qemu_binfmt() {
  local name
  [ -e /proc/sys/fs/binfmt_misc/register ] ||
    as_root mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  for name in "$@"; do
    # It warns, and succeeds, where the handler is enabled already.
    as_root update-binfmts --enable "qemu-$name" 2> /dev/null
    update-binfmts --display "qemu-$name" | grep "(enabled)" > /dev/null ||
      fail "no binfmt handler for qemu-$name"
  done
}

# as_target <triplet> <command...>: runs it with what a program of that
# target, started by the kernel through qemu-user, needs to find its loader
# and libraries in the cross compiler's tree (/usr/<triplet>): the settings
# of cmake/toolchains/linux-cross.cmake's emulator, which says why.
as_target() {
  QEMU_LD_PREFIX=/usr/$1 QEMU_SET_ENV=LD_LIBRARY_PATH=/usr/$1/lib "${@:2}"
}

# fixture_manifests: sets manifests to every manifest file the tests and
# examples hold, in the folders tests/support/manifest-folders.txt names.
fixture_manifests() {
  local folder file
  manifests=()
  while read -r folder; do
    for file in "$(helpers_root)/$folder"/*.json; do
      [ -f "$file" ] || fail "no manifest in $folder"
      manifests+=("$file")
    done
  done < "$(helpers_root)/tests/support/manifest-folders.txt"
}

# same_runs [--crlf-messages] <ferrox> <other ferrox> <folder> <manifest...>:
# each manifest through both, writing a new output in that folder: the same
# status, message and output bytes, or a failure naming the manifest. The
# option drops the carriage returns of the other's messages (a Windows
# console's). Prints how many were compared.
same_runs() {
  local crlf=false
  [ "$1" != --crlf-messages ] || { crlf=true; shift; }
  local programs=("$1" "$2") folder=$3 manifest side status part compared=0
  shift 3
  for manifest in "$@"; do
    for side in 0 1; do
      status=0
      "${programs[$side]}" --manifest "$manifest" --out-file "$folder/$side.cpp" --include-headers a.h \
        2> "$folder/$side.err" || status=$?
      echo "$status" > "$folder/$side.status"
      [ -f "$folder/$side.cpp" ] || : > "$folder/$side.cpp"
    done
    ! $crlf || sed -i 's/\r$//' "$folder/1.err"
    for part in status err cpp; do
      cmp -s "$folder/0.$part" "$folder/1.$part" || fail "$manifest: $part differs"
    done
    rm -f "$folder"/[01].*
    compared=$((compared + 1))
  done
  echo "$compared manifests: status, message and output alike"
}

# in_root <folder> <script> [arguments...]: runs the bash script as root in
# that root, with /proc, /dev and /tmp of its own, in a PID namespace, so
# nothing it starts outlives it.
in_root() {
  local root=$1
  shift
  # shellcheck disable=SC2016 # the inner shell expands them
  as_root unshare --mount --pid --fork bash -c '
    root=$1
    shift
    mount --make-rprivate /
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      bash -euo pipefail -c "$1" in_root "${@:2}"' _ "$root" "$@"
}

# A free TCP port on 127.0.0.1, for a test server.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# What the greeter host prints when it has loaded the module and built its
# components.
expect_greeter_output() {  # title, output
  grep -q "demo_Greeter: impl=demo::Greeter services=\[demo::IGreeter,demo::IPolite\]" <<<"$2" ||
    fail "$1: greeter host printed: $2"
}

# mingw_posix_bin <folder>: makes <folder> hold MinGW-w64's posix compilers
# under their plain names, for tools that call x86_64-w64-mingw32-g++ (vcpkg's
# MinGW triplets) where the win32 ones are the system's alternative; the
# caller puts it first on PATH.
mingw_posix_bin() {
  local folder=$1 tool
  mkdir -p "$folder"
  for tool in gcc g++ c++ cpp gcc-ar gcc-nm gcc-ranlib; do
    ln -sf "/usr/bin/x86_64-w64-mingw32-$tool-posix" "$folder/x86_64-w64-mingw32-$tool"
  done
  "$folder/x86_64-w64-mingw32-g++" -v 2>&1 | grep '^Thread model: posix$' > /dev/null ||
    fail "x86_64-w64-mingw32-g++-posix is not there or not the posix compiler"
}

# run_greeter_under_wine <title> <folder of greeter_host.exe> <folder of
# libquillet.dll> <Wine prefix>: runs the Windows host there, with the
# MinGW-w64 runtime beside quillet, in a Wine session of its own (the
# caller stops it: wineserver -k with that WINEPREFIX).
run_greeter_under_wine() {
  local title=$1 folder=$2 quillet=$3 runtime output
  export WINEPREFIX=$4 WINEDEBUG=-all WINEARCH=win64
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 wineboot -i > /dev/null 2>&1
  runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
  output=$(cd "$folder" && WINEPATH="$quillet;$runtime;/usr/x86_64-w64-mingw32/lib" \
    /usr/lib/wine/wine64 greeter_host.exe 2>&1) || fail "$title: the host failed under Wine: $output"
  expect_greeter_output "$title" "$output"
}

# quillet's exports, demangled, one a line: the Debian symbols file is the
# one list of them.
quillet_exports() {
  sed -nE 's/^ \(c\+\+\)"(.*)@Base" .*/\1/p' "$(helpers_root)/debian/libquillet1.symbols"
}

# The README's snippet between "<!-- NAME -->" and "<!-- end -->", as a
# reader copies it.
readme_snippet() {  # README, name
  sed -n "/^<!-- $2 -->\$/,/^<!-- end -->\$/p" "$1" | sed '1d;$d;s/^    //'
}

# The example's find_package replaced by the README's snippet of that name.
use_readme_find_package() {  # README, the example's CMakeLists.txt, snippet name
  python3 - "$2" "$(readme_snippet "$1" "$3")" <<'PY'
import sys
path, snippet = sys.argv[1], sys.argv[2]
text = open(path).read()
old = "find_package(ferrox 1.0 REQUIRED)"
assert old in text
open(path, "w").write(text.replace(old, snippet))
PY
}

# What a build did: the modules it generated and the objects it compiled.
generated() { sed -n 's/.*Generating component factories of \(.*\)$/\1/p' <<<"$1" | LC_ALL=C sort | xargs; }
compiled() { sed -n 's/.*Building CXX object \([^ ]*\).*/\1/p' <<<"$1" | LC_ALL=C sort | xargs; }
expect_work() {  # title, build log, generated modules, compiled objects
  [ "$(generated "$2")" = "$3" ] || fail "$1: generated '$(generated "$2")', not '$3': $2"
  [ "$(compiled "$2")" = "$4" ] || fail "$1: compiled '$(compiled "$2")', not '$4': $2"
}

# strict_configure <cmake arguments...>: scripts/strict-configure.sh, quiet
# unless it fails.
strict_configure() {
  local log
  log=$(bash "$(helpers_root)/scripts/strict-configure.sh" "$@" 2>&1) || fail "configure: $log"
}

# Configure as strict CI does: any diagnostic of CMake's (a warning, a
# deprecation, an error) fails the check, whichever CMake runs. Consumer
# projects are checked for uninitialized variables too, and get the
# framework's stand-in headers.
configure() {  # source, binary dir, generator, extra arguments
  strict_configure -S "$1" -B "$2" -G "$3" \
    -DTAVORIN_INCLUDE_DIR="$(helpers_root)/tests/support/framework" --warn-uninitialized "${@:4}"
}

# The consumer's host loads each of its modules (in dir) and builds what
# their factories declare.
expect_modules_load() {  # host, alpha's folder, beta's folder
  local output
  output=$("$1" "$2/alpha.so" alpha_Echo && "$1" "$3/beta.so" beta_Shout) ||
    fail "host failed: $output"
  grep -q "^alpha_Echo: impl=alpha::Echo services=\[alpha::IEcho\]" <<<"$output" ||
    fail "host printed: $output"
  grep -q "^beta_Shout: impl=beta::Shout services=\[beta::IShout\]" <<<"$output" ||
    fail "host printed: $output"
}

# Copies the tree as it stands, what git tracks and what it would add, as a
# clean checkout of it would be; a tree outside git (an unpacked source
# package) whole.
copy_tree() {  # source, destination
  mkdir -p "$2"
  if [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" != "$(cd "$1" && pwd -P)" ]; then
    cp -a "$1/." "$2"
    return
  fi
  # shellcheck disable=SC2016 # the inner shell expands them
  (cd "$1" && git ls-files -co --exclude-standard -z | xargs -0 -I{} sh -c \
    'if [ -f "$1" ]; then cp --parents "$1" "$2"; fi' _ {} "$2")
}

# The example module as a package manager's user builds it: its factories
# are the bytes of a plain build, its host loads it, and a bad manifest
# fails the next build with ferrox's own message.
expect_example_module() {  # title, example's folder, build folder, reference factories
  local title=$1 dir=$2 build=$3 reference=$4 log output
  log=$(cmake --build "$build" -j"$(part_jobs)" 2>&1) || fail "$title: build: $log"
  cmp "$reference" "$build/greeter_factories.cpp" || fail "$title: the factories differ from a plain build's"
  output=$("$build/greeter_host") || fail "$title: host failed: $output"
  expect_greeter_output "$title" "$output"
  sleep 1  # a coarse file clock must see the edit as newer
  sed -i 's/"demo::Greeter"/""/' "$dir/greeter.manifest.json"
  if log=$(cmake --build "$build" 2>&1); then fail "$title: a bad manifest built"; fi
  grep -q "Invalid value for the name 'implementation-class'. Expected non-empty string" <<<"$log" ||
    fail "$title: a bad manifest failed otherwise: $log"
  echo "$title: factories identical, module loads, bad manifest refused with ferrox's message"
}

# vcpkg_offline <folder> [asset source]: vcpkg built from the pinned archives
# and Kitware's CMake (the registry's scripts need one newer than Debian's)
# first on PATH, and an environment in which vcpkg takes JsonCpp 1.9.6 from
# an asset cache under its SHA512 (checked against the port's pin) and keeps
# its downloads and binary cache in <folder>. The asset source ends the list:
# ";x-block-origin" forbids any other download.
vcpkg_offline() {
  local folder=$1 origin=${2:-} root vcpkg_dir cmake_bin archive sum
  root=$(helpers_root)
  vcpkg_dir=$(bash "$root/scripts/build-vcpkg.sh")
  cmake_bin=$(bash "$root/scripts/kitware-cmake.sh" 4.3.1)
  archive=$(vendored_archive jsoncpp-1.9.6.tar.gz)
  mkdir -p "$folder/assets" "$folder/binary-cache" "$folder/downloads"
  sum=$(sha512sum "$archive" | cut -d' ' -f1)
  grep -q "SHA512 $sum" "$vcpkg_dir/root/ports/jsoncpp/portfile.cmake" ||
    fail "the vendored JsonCpp 1.9.6 is not the archive vcpkg's port pins"
  cp "$archive" "$folder/assets/$sum"
  export VCPKG_ROOT=$vcpkg_dir/root
  export PATH=$vcpkg_dir/bin:$cmake_bin:$PATH
  export VCPKG_FORCE_SYSTEM_BINARIES=1 VCPKG_DISABLE_METRICS=1
  export VCPKG_DOWNLOADS=$folder/downloads
  export X_VCPKG_ASSET_SOURCES="clear;x-azurl,file://$folder/assets$origin"
  export VCPKG_BINARY_SOURCES="clear;files,$folder/binary-cache,readwrite"
  export VCPKG_DEFAULT_HOST_TRIPLET=x64-linux
}

# reference_factories <output file>: the example module's factories from a
# plain Release build of this tree, the bytes every road must give; sets
# reference_ferrox to its program.
reference_factories() {
  local root build
  root=$(helpers_root)
  build=$root/build/reference
  # shellcheck disable=SC2016 # the inner shell expands them
  with_lock reference sh -c 'bash "$1/scripts/strict-configure.sh" -S "$1" -B "$2" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DFERROX_BUILD_TESTS=OFF > /dev/null &&
    cmake --build "$2" -j"$3" --target ferrox > /dev/null' _ "$root" "$build" "$(part_jobs)" ||
    fail "the reference build of $root failed"
  reference_ferrox=$build/ferrox/driver/ferrox
  "$reference_ferrox" --manifest "$root/examples/greeter/greeter.manifest.json" \
    --out-file "$1" --include-headers Greeter.hpp Plain.hpp
}

# Third-party archives, as scripts/third-party.lock pins them:
#   vendored_archive <archive>         prints the path of a copy that matches
#                                      its pin
#   unpack_vendored <archive> <folder> unpacks that copy there once (again
#                                      when the pin changes)
# A copy comes from ../shared/vendor, then FERROX_VENDOR_DIR, then the
# download cache build/deps/archives, filled from FERROX_VENDOR_MIRROR (a
# base URL; file:// serves) or else the archive's upstream URL. A copy that
# does not match its pin is refused wherever it lies, never passed over.

# pinned <archive>: prints "<sha256> <url>" from the lock.
pinned() {
  local lock
  lock=$(helpers_root)/scripts/third-party.lock
  awk -v name="$1" '$1 == name { print $2, $3; found = 1 } END { exit !found }' "$lock" ||
    { echo "scripts/third-party.lock pins no $1" >&2; return 1; }
}

# matches_pin <file> <sha256> [what it is]: a SHA256SUMS beside the file is
# a second opinion, which must agree with the lock where it names the file.
matches_pin() {
  local file=$1 sum=$2 what=${3:-$1} actual listed
  actual=$(sha256sum < "$file" | cut -d' ' -f1)
  [ "$actual" = "$sum" ] ||
    { echo "$what is not the archive scripts/third-party.lock pins (sha256 $actual, pinned $sum)" >&2; return 1; }
  listed=$(grep -E " \\*?${file##*/}\$" "$(dirname "$file")/SHA256SUMS" 2>/dev/null | cut -d' ' -f1)
  [ -z "$listed" ] || [ "$listed" = "$sum" ] ||
    { echo "$(dirname "$file")/SHA256SUMS disagrees with scripts/third-party.lock on ${file##*/}" >&2; return 1; }
}

vendored_archive() {
  local name=$1 root pinning sum url dir from cache
  root=$(helpers_root)
  pinning=$(pinned "$name") || return 1
  read -r sum url <<<"$pinning"
  for dir in "$root/../shared/vendor" "${FERROX_VENDOR_DIR:-}"; do
    if [ -z "$dir" ] || [ ! -f "$dir/$name" ]; then continue; fi
    matches_pin "$dir/$name" "$sum" || return 1
    (cd "$dir" && echo "$PWD/$name")
    return 0
  done
  cache=$root/build/deps/archives
  if [ -f "$cache/$name" ]; then
    matches_pin "$cache/$name" "$sum" || return 1
    echo "$cache/$name"
    return 0
  fi
  if [ -n "${FERROX_VENDOR_MIRROR:-}" ]; then
    from=${FERROX_VENDOR_MIRROR%/}/$name
  elif [ "${url#subset-of:}" = "$url" ]; then
    from=$url
  else
    echo "$name (sha256 $sum, cut from ${url#subset-of:}) is in neither ../shared/vendor nor FERROX_VENDOR_DIR; put it in one, or name a mirror that serves it with FERROX_VENDOR_MIRROR" >&2
    return 1
  fi
  mkdir -p "$cache"
  local said
  if ! said=$(curl -fsSL --connect-timeout 20 -o "$cache/$name.part" "$from" 2>&1); then
    rm -f "$cache/$name.part"
    echo "$name (sha256 $sum) is in neither ../shared/vendor nor FERROX_VENDOR_DIR, and $from did not serve it (${said//$'\n'/ }); put it in one, or name a mirror that serves it with FERROX_VENDOR_MIRROR" >&2
    return 1
  fi
  matches_pin "$cache/$name.part" "$sum" "$from" || { rm -f "$cache/$name.part"; return 1; }
  mv "$cache/$name.part" "$cache/$name"
  echo "$cache/$name"
}

unpack_vendored() {
  local archive=$1 into=$2 path sum
  path=$(vendored_archive "$archive") || return 1
  sum=$(pinned "$archive" | cut -d' ' -f1)
  [ -f "$into/.unpacked" ] && [ "$(cat "$into/.unpacked")" = "$sum" ] && return 0
  rm -rf "$into"
  mkdir -p "$into"
  tar xzf "$path" -C "$into" --strip-components=1
  echo "$sum" > "$into/.unpacked"
}

# A shared build cache for the cache checks: nginx on 127.0.0.1, on a free
# port, storing what is PUT under a folder and serving it back, as Bazel's
# HTTP cache protocol and ccache's http storage speak.
start_cache_server() {  # folder; sets cache_url
  local dir=$1 port
  mkdir -p "$dir/store" "$dir/temp"
  port=$(free_port)
  cat > "$dir/nginx.conf" <<CONF
user root;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log;
events {}
http {
  access_log $dir/access.log;
  client_body_temp_path $dir/temp/body;
  proxy_temp_path $dir/temp/proxy;
  fastcgi_temp_path $dir/temp/fastcgi;
  uwsgi_temp_path $dir/temp/uwsgi;
  scgi_temp_path $dir/temp/scgi;
  server {
    listen 127.0.0.1:$port;
    root $dir/store;
    client_max_body_size 0;
    location / {
      dav_methods PUT;
      create_full_put_path on;
    }
  }
}
CONF
  # In the foreground of a job of this script's, not a daemon of its own
  # session, so whatever stops the script's session stops it too.
  /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" -g 'daemon off;' \
    < /dev/null > /dev/null 2>&1 &
  # shellcheck disable=SC2034 # the caller's: this function's result
  cache_url=http://127.0.0.1:$port
  for _ in $(seq 50); do
    curl -s -o /dev/null "$cache_url/" && return 0
    sleep 0.1
  done
  echo "FAIL: the cache server did not start: $(cat "$dir/error.log")"
  return 1
}

stop_cache_server() {  # folder
  [ -f "$1/nginx.pid" ] || return 0
  kill "$(cat "$1/nginx.pid")" 2> /dev/null || true
  for _ in $(seq 50); do
    [ -f "$1/nginx.pid" ] || return 0
    sleep 0.1
  done
}

# Conan 2 from its pinned source under Debian's Python: conan_setup
# installs what it needs and unpacks it with ConanCenter's JsonCpp recipe
# (under a lock, for parts that run at once); conan runs it; conan_home
# <folder> makes a Conan home there (and exports it as CONAN_HOME) with no
# remote, JsonCpp's source in its download cache under the sha256
# ConanCenter's recipe pins, a detected profile and ConanCenter's JsonCpp
# recipe exported as it is.
conan_setup() {
  local root
  root=$(helpers_root)
  bash "$root/scripts/install-packages.sh" --list "$root/scripts/conan-packages.txt" >&2
  # shellcheck disable=SC2016 # the inner shell expands them
  with_lock conan bash -c '. "$1/scripts/helpers.sh" &&
    unpack_vendored conan-2.8.1.tar.gz "$1/build/deps/conan-2.8.1" &&
    unpack_vendored conan-center-index-jsoncpp.tar.gz "$1/build/deps/conan-center-jsoncpp"' _ "$root"
}

# start_conan_server <folder>: Conan's own server on 127.0.0.1, its data
# and log in that folder, with one user "uploader" who may write and a
# password of this run's, which reaches Conan through its environment
# (CONAN_LOGIN_USERNAME_COMPANY, CONAN_PASSWORD_COMPANY), never a command
# line; sets conan_url. stop_conan_server <folder> stops it.
start_conan_server() {
  local dir=$1 port password pid
  port=$(free_port)
  secret() { head -c 24 /dev/urandom | base64 | tr -d '/+='; }
  password=$(secret)
  mkdir -p "$dir"
  cat > "$dir/server.conf" <<CONF
[server]
jwt_secret: $(secret)
jwt_expire_minutes: 120
ssl_enabled: False
port: $port
public_port:
host_name: 127.0.0.1
authorize_timeout: 1800
disk_storage_path: $dir/data
disk_authorize_timeout: 1800
updown_secret: $(secret)

[write_permissions]
*/*@*/*: uploader

[read_permissions]
*/*@*/*: *

[users]
uploader: $password
CONF
  chmod 600 "$dir/server.conf"
  # The server's own launcher listens on every address; this one on loopback.
  PYTHONPATH=$(helpers_root)/build/deps/conan-2.8.1 /usr/bin/python3 -c '
import sys
from conans.server.launcher import ServerLauncher
ServerLauncher(server_dir=sys.argv[1]).server.run(host="127.0.0.1")' "$dir" \
    > "$dir/server.log" 2>&1 &
  pid=$!
  echo "$pid" > "$dir/server.pid"
  # shellcheck disable=SC2034 # the caller's: this function's result
  conan_url=http://127.0.0.1:$port
  for _ in $(seq 60); do
    curl -sf "$conan_url/v1/ping" > /dev/null && break
    kill -0 "$pid" 2> /dev/null || fail "the Conan server stopped: $(cat "$dir/server.log")"
    sleep 0.5
  done
  curl -sf "$conan_url/v1/ping" > /dev/null || fail "the Conan server did not answer: $(cat "$dir/server.log")"
  echo "Conan's server on $conan_url"
  export CONAN_LOGIN_USERNAME_COMPANY=uploader CONAN_PASSWORD_COMPANY=$password
}

stop_conan_server() {  # folder
  [ -f "$1/server.pid" ] || return 0
  kill "$(cat "$1/server.pid")" 2> /dev/null || true
  rm -f "$1/server.pid"
}

conan() {
  PYTHONPATH=$(helpers_root)/build/deps/conan-2.8.1 /usr/bin/python3 -c 'from conans.conan import run; run()' "$@"
}

# conan_command <folder>: a program named conan in that folder, running the
# vendored Conan as the function above does, for the commands a person types
# (the README's), which a function does not reach.
conan_command() {
  mkdir -p "$1"
  cat > "$1/conan" <<CONAN
#!/bin/sh
PYTHONPATH='$(helpers_root)/build/deps/conan-2.8.1' exec /usr/bin/python3 -c 'from conans.conan import run; run()' "\$@"
CONAN
  chmod +x "$1/conan"
}

conan_home() {  # folder
  export CONAN_HOME=$1
  local recipes archive sum log
  recipes=$(helpers_root)/build/deps/conan-center-jsoncpp/recipes/jsoncpp/all
  archive=$(vendored_archive jsoncpp-1.9.6.tar.gz) || fail "no JsonCpp 1.9.6 archive"
  mkdir -p "$CONAN_HOME/download-cache/s"
  echo '{"remotes": []}' > "$CONAN_HOME/remotes.json"
  sum=$(sha256sum < "$archive" | cut -d' ' -f1)
  grep -q "sha256: $sum" "$recipes/conandata.yml" ||
    fail "the pinned JsonCpp 1.9.6 is not the archive ConanCenter's recipe pins"
  cp "$archive" "$CONAN_HOME/download-cache/s/$sum"
  echo "core.sources:download_cache=$CONAN_HOME/download-cache" > "$CONAN_HOME/global.conf"
  conan profile detect > /dev/null 2>&1
  log=$(conan export "$recipes" --version 1.9.6 2>&1) ||
    fail "conan export of ConanCenter's JsonCpp recipe: $log"
}

# readme_commands <README> <name> [from=to...]: the README's command block
# of that name, each from replaced by to, as a person pastes it with their
# own URL or version in place of the README's stand-in; a stand-in that is
# no longer in the block fails, so that the README and the test agree.
readme_commands() {
  local text pair from to
  text=$(readme_snippet "$1" "$2")
  [ -n "$text" ] || fail "the README has no block '$2'"
  shift 2
  for pair in "$@"; do
    from=${pair%%=*}
    to=${pair#*=}
    [[ $text == *"$from"* ]] || fail "the README's block lacks '$from'"
    text=${text//"$from"/"$to"}
  done
  printf '%s\n' "$text"
}

# run_readme <README> <name> [from=to...]: runs that block in bash in the
# current folder, every prompt answered yes, its output to standard output.
run_readme() {
  local commands
  commands=$(readme_commands "$@") || return 1
  bash -euo pipefail -c "$commands" < <(yes)
}
