#!/usr/bin/env bash
# check_debian_release.sh <released repository>: the Debian source package
# of the release, as a distribution's builder takes it: unpacked by
# dpkg-source, lintian clean, and built into the same three binary packages
# with the Debian package check of a checkout.
set -euo pipefail
repo=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/scripts/helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
revision=$(sed -nE '1s/^ferrox \(([^)]+)\).*/\1/p' "$repo/debian/changelog")
dsc=$repo/dist/debian/ferrox_$revision.dsc
[ -f "$dsc" ] || fail "no $dsc"
lintian --display-info --fail-on error,warning "$dsc" || fail "lintian found errors or warnings in the source package"
dpkg-source -x "$dsc" "$work/ferrox" > "$work/unpack.log" 2>&1 || fail "dpkg-source -x: $(cat "$work/unpack.log")"
bash "$source/tests/package/check_debian.sh" "$work/ferrox"
