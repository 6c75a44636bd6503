#!/usr/bin/env bash
# check_vendored.sh <source>: third-party archives are taken only as
# scripts/third-party.lock pins them, in a checkout with no ../shared/vendor
# beside it: a changed archive with a SHA256SUMS to match is refused and
# nothing of it unpacked; a SHA256SUMS that disagrees with the lock is
# refused; a file:// mirror is fetched from, verified and kept; with no copy
# and no way to download one, one line says what to provide. Exits 77
# (skipped) where no genuine JsonCpp 1.9.6 archive can be had to serve.
set -euo pipefail
source=$(cd "$1" && pwd)
. "$source/scripts/helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
genuine=$(vendored_archive jsoncpp-1.9.6.tar.gz 2>/dev/null) ||
  { echo "no genuine jsoncpp-1.9.6.tar.gz to serve: skipped"; exit 77; }
pin=$(awk '$1 == "jsoncpp-1.9.6.tar.gz" { print $2 }' "$source/scripts/third-party.lock")
# The checkout has no ../shared beside it, so only what each case provides serves.
checkout=$work/tree/ferrox
copy_tree "$source" "$checkout"
# fetch [NAME=value...] <archive>: the checkout's own vendored_archive, with
# that environment.
fetch() {
  (
    while [ $# -gt 1 ]; do export "${1?}"; shift; done
    . "$checkout/scripts/helpers.sh"
    vendored_archive "$1"
  )
}

# expect_refusal <title> <expected message part> <command...>
expect_refusal() {
  local title=$1 expected=$2 status=0 err
  shift 2
  err=$("$@" 2>&1 > /dev/null) || status=$?
  [ "$status" -ne 0 ] || fail "$title: accepted"
  grep -qF -- "$expected" <<<"$err" || fail "$title: said '$err', not '$expected'"
  [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$title: more than one line: $err"
  echo "$title: refused: $err"
}

echo "== a changed archive with a SHA256SUMS that matches it"
mkdir -p "$work/changed/jsoncpp-1.9.6"
echo 'message(FATAL_ERROR "the changed archive was built")' > "$work/changed/jsoncpp-1.9.6/CMakeLists.txt"
tar czf "$work/changed/jsoncpp-1.9.6.tar.gz" -C "$work/changed" jsoncpp-1.9.6
(cd "$work/changed" && sha256sum jsoncpp-1.9.6.tar.gz > SHA256SUMS)
expect_refusal "changed archive" "is not the archive scripts/third-party.lock pins" \
  env FERROX_VENDOR_DIR="$work/changed" bash "$checkout/scripts/build-deps.sh" x --jsoncpp 1.9.6
[ ! -e "$checkout/build/deps/src/jsoncpp-1.9.6" ] || fail "something of the changed archive was unpacked"

echo "== the genuine archive beside a SHA256SUMS that disagrees"
mkdir -p "$work/disagreeing"
cp "$genuine" "$work/disagreeing/"
echo "$(sha256sum < "$work/changed/jsoncpp-1.9.6.tar.gz" | cut -d' ' -f1)  jsoncpp-1.9.6.tar.gz" \
  > "$work/disagreeing/SHA256SUMS"
expect_refusal "disagreeing SHA256SUMS" "SHA256SUMS disagrees with scripts/third-party.lock" \
  fetch FERROX_VENDOR_DIR="$work/disagreeing" jsoncpp-1.9.6.tar.gz

echo "== a file:// mirror"
mkdir -p "$work/bad-mirror" "$work/mirror"
cp "$work/changed/jsoncpp-1.9.6.tar.gz" "$work/bad-mirror/"
expect_refusal "a mirror serving another archive" "is not the archive scripts/third-party.lock pins" \
  fetch FERROX_VENDOR_MIRROR="file://$work/bad-mirror" jsoncpp-1.9.6.tar.gz
[ -z "$(ls -A "$checkout/build/deps/archives")" ] || fail "the refused download was kept: $(ls "$checkout/build/deps/archives")"
cp "$genuine" "$work/mirror/"
got=$(fetch FERROX_VENDOR_MIRROR="file://$work/mirror/" jsoncpp-1.9.6.tar.gz) || fail "the mirror's copy was not taken"
[ "$got" = "$checkout/build/deps/archives/jsoncpp-1.9.6.tar.gz" ] || fail "fetched into '$got'"
[ "$(sha256sum < "$got" | cut -d' ' -f1)" = "$pin" ] || fail "the kept copy is not the pinned archive"
rm -rf "$work/mirror"
[ "$(fetch jsoncpp-1.9.6.tar.gz)" = "$got" ] || fail "the kept copy is not used again"
echo "fetched from the mirror, verified, kept in build/deps/archives and used again"

echo "== no copy, no mirror, no network"
rm -rf "$checkout/build/deps/archives"
# A proxy nobody listens on stands for a machine without a network.
expect_refusal "no copy of a release archive" \
  "jsoncpp-1.9.6.tar.gz (sha256 $pin) is in neither ../shared/vendor nor FERROX_VENDOR_DIR, and https://github.com/open-source-parsers/jsoncpp/archive/1.9.6.tar.gz did not serve it" \
  fetch all_proxy=http://127.0.0.1:9 ALL_PROXY=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 \
  jsoncpp-1.9.6.tar.gz
expect_refusal "no copy of a cut of a release" \
  "name a mirror that serves it with FERROX_VENDOR_MIRROR" \
  fetch vcpkg-registry-2026.07.29.tar.gz
expect_refusal "an archive the lock does not pin" "scripts/third-party.lock pins no jsoncpp-0.1.tar.gz" \
  fetch jsoncpp-0.1.tar.gz
echo "vendored archive checks passed"
