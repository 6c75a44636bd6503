#!/usr/bin/env bash
# check_apt_release.sh <repository> <old version> <new version>: the
# company's apt repository of two releases made in that repository, as a
# build machine takes it: served by nginx on 127.0.0.1, a clean Debian root
# of amd64 and one of arm64 (run through qemu-user) each add it with the
# README's commands, the exported key and signed-by, install ferrox and
# libquillet-dev of the old release and build the example module, then
# upgrade to the new one and build again; the arm64 packages pass lintian.
# A repository whose Release was changed after signing, and one signed by
# another key, are refused, and nothing is installed from them.
set -euo pipefail
repo=$(cd "$1" && pwd)
old=$2
new=$3
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
. scripts/helpers.sh
work=$(mktemp -d)
stop() {
  local home
  stop_cache_server "$work/server"
  for home in company other; do GNUPGHOME=$work/$home gpgconf --kill gpg-agent 2> /dev/null || true; done
  as_root rm -rf "$work"
}
trap stop EXIT
reference_factories "$work/reference.cpp"

# The company's key and another one, each in a file of its own, as a
# release engineer keeps it.
for key in company other; do
  mkdir -m 700 "$work/$key"
  GNUPGHOME=$work/$key gpg --batch --quiet --passphrase '' --quick-gen-key "ferrox $key <$key@ferrox.invalid>" \
    ed25519 sign never 2> /dev/null
  GNUPGHOME=$work/$key gpg --batch --export-secret-keys > "$work/$key.key"
done
start_cache_server "$work/server"
served=$work/server/store
port=${cache_url##*:}
# add <folder served> <version> <key>: that release's packages added.
add() {
  (cd "$repo" && FERROX_APT_KEY_FILE=$work/$3.key bash scripts/build-apt-repository.sh "$2" \
    --repository "$served/$1") > "$work/$1-$2.log" 2>&1 ||
    fail "build-apt-repository $2 into $1: $(cat "$work/$1-$2.log")"
  tail -n 1 "$work/$1-$2.log"
}

echo "== the repositories"
add company "$old" company
cp -r "$served/company" "$served/tampered"
# shellcheck disable=SC1091 # the machine's own file
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
sed -i 's/^Label: ferrox$/Label: ferrox, changed/' "$served/tampered/dists/$codename/Release" \
  "$served/tampered/dists/$codename/InRelease"
add other "$old" other

echo "== lintian on the arm64 packages"
lintian --fail-on error,warning "$served/company/pool/main/f/ferrox/"*_arm64.deb > "$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
echo "lintian: no error or warning on $(find "$served/company/pool" -name '*_arm64.deb' | wc -l) arm64 packages"

echo "== clean Debian roots: amd64, and arm64 through qemu"
enable_qemu_binfmt aarch64
# The README's commands, run in a root as a person pastes them, each prompt
# answered yes: the company's URL is the test server's.
readme_in_root() {  # root, name, from=to...: the block as a script in the root's /work
  local root=$1 commands
  shift
  commands=$(readme_commands README.md "$@") || fail "the README's $1 commands"
  printf '%s\n' "$commands" | as_root tee "$root/work/$1.sh" > /dev/null
}
fingerprint=$(GNUPGHOME=$work/company gpg --show-keys --with-colons "$work/company.key" 2> /dev/null | awk -F: '/^fpr/ { print $10; exit }')
roots=(amd64 arm64)
for architecture in "${roots[@]}"; do
  root=$work/root-$architecture
  start=$SECONDS
  clean_root "$root" cmake,g++,ninja-build,sudo,curl,gpg "$architecture" > "$work/root.log" 2>&1 ||
    fail "mmdebstrap for $architecture: $(cat "$work/root.log")"
  echo "clean $architecture root (cmake, g++, ninja-build, sudo, curl, gpg): $((SECONDS - start)) s"
  as_root mkdir -p "$root/work/sources"
  as_root cp -r examples/greeter tests/support/framework "$root/work/"
  readme_in_root "$root" "apt key" "https://apt.example.com/ferrox=http://127.0.0.1:$port/company"
  readme_in_root "$root" "apt install"
  readme_in_root "$root" "apt upgrade"
  # The key as a user takes it: the exported public key, served beside dists/.
  # shellcheck disable=SC2016 # the root's shell expands them
  output=$(in_root "$root" 'bash -euo pipefail "/work/apt key.sh" < <(yes) 2>&1') ||
    fail "$architecture: the README's apt key commands: $output"
  grep -q "$fingerprint" <<<"$output" || fail "gpg --show-keys did not show the company's key $fingerprint: $output"
  echo "$architecture: the README's apt key commands: the company's key $fingerprint in /etc/apt/keyrings/ferrox.gpg"
  # The README's apt source for each repository served.
  for name in company tampered other; do
    readme_snippet README.md "apt source" |
      sed "s|^URIs: https://apt.example.com/ferrox$|URIs: http://127.0.0.1:$port/$name|" |
      as_root tee "$root/work/sources/$name.sources" > /dev/null
    grep -q "^URIs: http://127.0.0.1:$port/$name$" "$root/work/sources/$name.sources" ||
      fail "the README's apt source names no URIs: line to serve"
  done
done

# In a root: use <folder served> takes the apt source of it; build
# <folder> builds the example module there and runs it.
# shellcheck disable=SC2016 # the root's shell expands them
functions='
use() { cp "/work/sources/$1.sources" /etc/apt/sources.list.d/ferrox.sources; }
build() {
  cmake -S /work/greeter -B "$1" -G Ninja -DTAVORIN_INCLUDE_DIR=/work/framework > "$1.log"
  cmake --build "$1" >> "$1.log"
  "$1/greeter_host"
}
installed() { dpkg-query -W -f "\${Status} \${Version}" "$1" 2> /dev/null || echo none; }
'

echo "== refused: a Release changed after signing, a repository of another key"
for bad in tampered other; do
  # shellcheck disable=SC2016 # the root's shell expands them
  output=$(in_root "$work/root-amd64" "$functions"'
    port=$1 codename=$2
    use "$3"
    if apt-get update > /work/update.log 2>&1; then echo "apt-get update took it"; cat /work/update.log; exit 1; fi
    cat /work/update.log
    if apt-get install -y ferrox > /work/install.log 2>&1; then echo "apt-get installed from it"; exit 1; fi
    echo "ferrox: $(installed ferrox)"' "$port" "$codename" "$bad" 2>&1) ||
    fail "$bad: $output"
  case $bad in
    tampered) expected="BADSIG" ;;
    other) expected="NO_PUBKEY" ;;
  esac
  grep -q "$expected" <<<"$output" || fail "$bad: apt said otherwise: $output"
  grep -q "^ferrox: none$" <<<"$output" || fail "$bad: ferrox was installed: $output"
  echo "$bad: apt-get update refused it ($(grep -m1 -o "[A-Z_]*$expected.*" <<<"$output" | cut -c1-80)), nothing installed"
done

for architecture in "${roots[@]}"; do
  echo "== $architecture: installed: ferrox $old"
  root=$work/root-$architecture
  # shellcheck disable=SC2016 # the root's shell expands them
  output=$(in_root "$root" "$functions"'
    port=$1 codename=$2
    [ "$(dpkg --print-architecture)" = "$3" ] || { echo "not an $3 root"; exit 1; }
    use company
    bash -euo pipefail "/work/apt install.sh" < <(yes) > /work/install.log 2>&1 || { cat /work/install.log; exit 1; }
    echo "ferrox: $(installed ferrox)"
    echo "libquillet-dev: $(installed libquillet-dev)"
    build /work/build-old' "$port" "$codename" "$architecture" 2>&1) || fail "$architecture: installing $old: $output"
  grep -q "^ferrox: install ok installed $old-1$" <<<"$output" || fail "$architecture: not ferrox $old: $output"
  grep -q "^libquillet-dev: install ok installed $old-1$" <<<"$output" ||
    fail "$architecture: not libquillet-dev $old: $output"
  expect_greeter_output "$architecture: apt $old" "$output"
  as_root cat "$root/work/build-old/greeter_factories.cpp" | cmp "$work/reference.cpp" - ||
    fail "$architecture: $old: the factories differ from a plain build's"
  echo "$architecture: ferrox and libquillet-dev $old-1 installed; the example module built and loaded"
done

add company "$new" company
for architecture in "${roots[@]}"; do
  echo "== $architecture: upgraded: ferrox $new"
  root=$work/root-$architecture
  # shellcheck disable=SC2016 # the root's shell expands them
  output=$(in_root "$root" "$functions"'
    port=$1 codename=$2
    bash -euo pipefail "/work/apt upgrade.sh" < <(yes) > /work/upgrade.log 2>&1 || { cat /work/upgrade.log; exit 1; }
    echo "offered: $(apt-cache madison ferrox | grep 127.0.0.1 | cut -d"|" -f2 | xargs)"
    for package in ferrox libquillet1 libquillet-dev; do echo "$package: $(installed $package)"; done
    build /work/build-new' "$port" "$codename" 2>&1) || fail "$architecture: upgrading to $new: $output"
  grep -q "^offered: $new-1 $old-1$" <<<"$output" || fail "$architecture: the index does not offer both: $output"
  for package in ferrox libquillet1 libquillet-dev; do
    grep -q "^$package: install ok installed $new-1$" <<<"$output" ||
      fail "$architecture: $package not upgraded: $output"
  done
  expect_greeter_output "$architecture: apt $new" "$output"
  as_root cat "$root/work/build-new/greeter_factories.cpp" | cmp "$work/reference.cpp" - ||
    fail "$architecture: $new: the factories differ from a plain build's"
  echo "$architecture: offered $new-1 and $old-1; apt-get upgrade took ferrox, libquillet1 and libquillet-dev to $new-1; the example built and loaded"
done
echo "apt repository check passed"
