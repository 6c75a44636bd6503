#!/usr/bin/env bash
# check-version.sh [VERSION]: VERSION holds the release's version; every
# other file that names it must agree (and with the argument, when given).
# CHANGELOG.md and debian/changelog hold the same releases, newest first,
# each dated the same day. Prints each disagreement; exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(cat VERSION)
faults=()
disagree() { faults+=("$1 names '$2', VERSION '$version'"); }

[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || faults+=("VERSION holds '$version', not MAJOR.MINOR.PATCH")
[ $# -eq 0 ] || [ "$1" = "$version" ] || faults+=("the version asked for is '$1', VERSION '$version'")

port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["version"])' ports/ferrox/vcpkg.json)
[ "$port" = "$version" ] || disagree ports/ferrox/vcpkg.json "$port"
page=$(sed -n 's/^\.TH .* "ferrox \([^"]*\)".*/\1/p' doc/ferrox.1)
[ "$page" = "$version" ] || disagree doc/ferrox.1 "$page"
while read -r named; do
  [ "$named" = "$version" ] || disagree README.md "$named"
done < <(grep -oE 'ferrox/[0-9][0-9.]*[0-9]|GIT_TAG v[0-9][0-9.]*[0-9]' README.md | sed -E 's/.*[/v]//')

# Releases of each change log, newest first: "<version> <yyyy-mm-dd>".
users=$(sed -nE 's/^## ([0-9][^ ]*) \(([0-9-]+)\)$/\1 \2/p' CHANGELOG.md)
debian=$(sed -nE 's/^ferrox \(([^)-]+)-[^)]+\).*/\1/p' debian/changelog |
  paste -d' ' - <(sed -nE 's/^ -- .*>  (.*)$/\1/p' debian/changelog |
  while read -r date; do date -u -d "$date" +%F; done))
top=$(head -1 <<<"$users" | cut -d' ' -f1)
[ "$top" = "$version" ] || disagree "CHANGELOG.md's newest section" "${top:-none}"
[ "$users" = "$debian" ] ||
  faults+=("CHANGELOG.md's releases ($(xargs <<<"$users")) are not debian/changelog's ($(xargs <<<"$debian"))")

[ ${#faults[@]} -eq 0 ] && exit 0
printf '%s\n' "${faults[@]}" >&2
exit 1
