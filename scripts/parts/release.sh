#!/usr/bin/env bash
# part: `scripts/release.sh` on a tagged copy of the tree, bad input refused, the same bytes twice, and each road from the release offline: the vcpkg registry (x64-linux, and x64-mingw-dynamic under Wine), the Conan remote (Conan's server on 127.0.0.1, a fresh home with `--build=never`, a MinGW create under Wine), the Debian source package
# The release part: scripts/release.sh as a release engineer runs it, on a
# repository of this tree tagged v<VERSION>: bad input is refused with one
# clear line and changes nothing in dist/ or the registry; a release made
# twice, at another path with another umask, is the same bytes; then each
# road from the release, offline, as a module author walks it: the vcpkg
# registry, the Conan remote and the Debian source package.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
bash scripts/install-packages.sh --list scripts/parts/release.packages >&2
. scripts/helpers.sh
version=$(cat VERSION)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A repository of the tree as it stands, committed at a fixed time.
committed() {  # folder, message
  git -C "$1" add -A
  GIT_AUTHOR_DATE=2026-12-01T12:00:00Z GIT_COMMITTER_DATE=2026-12-01T12:00:00Z \
    git -C "$1" -c user.name=release-check -c user.email=release@ferrox.invalid \
    commit -q -m "$2"
}
repo=$work/one/ferrox
copy_tree "$source" "$repo"
git -C "$repo" init -q -b main
committed "$repo" "the tree under test"

# What dist/ and the registry hold, to show a refusal changed nothing.
state() {
  (cd "$repo" && find dist -type f -not -path '*/.git/*' -print0 2>/dev/null | sort -z |
    xargs -0 -r sha256sum; git -C dist/vcpkg-registry rev-parse HEAD 2>/dev/null || true)
}

# refused <title> <message part> <release arguments...>: in the repository
# as it stands.
refused() {
  local title=$1 expected=$2 before status=0 err
  shift 2
  before=$(state)
  err=$(cd "$repo" && bash scripts/release.sh "$@" 2>&1 > /dev/null) || status=$?
  [ "$status" -ne 0 ] || fail "$title: released"
  grep -qF -- "$expected" <<<"$err" || fail "$title: said '$err', not '$expected'"
  [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$title: more than one line: $err"
  [ "$(state)" = "$before" ] || fail "$title: dist/ or the registry changed"
  echo "$title: refused: $err"
}

echo "== bad input"
refused "no version" "usage: scripts/release.sh VERSION"
refused "no tag" "there is no tag v$version" "$version"
git -C "$repo" tag "v$version"
refused "another version" "the version asked for is '9.9.9', VERSION '$version'" 9.9.9
refused "a URL that would change the port's CMake" "is not a URL this release can name" \
  "$version" --url 'https://example.invalid/a"b)'
echo "// edited" >> "$repo/examples/greeter/Greeter.cpp"
refused "a dirty tree" "the tree has changes not committed: M examples/greeter/Greeter.cpp" "$version"
git -C "$repo" checkout -q -- examples/greeter/Greeter.cpp
# Each case a commit on a branch of its own, tagged as the release.
while IFS='|' read -r title edit expected; do
  git -C "$repo" checkout -q -b "case-${title// /-}" "v$version"
  (cd "$repo" && eval "$edit")
  committed "$repo" "$title"
  if [ "$title" = "a commit after the tag" ]; then
    refused "$title" "$expected" "$version"
  else
    git -C "$repo" tag -f "v$version" > /dev/null
    refused "$title" "$expected" "$version"
    git -C "$repo" tag -f "v$version" main > /dev/null
  fi
  git -C "$repo" checkout -q main
done <<EOF
a commit after the tag|echo >> README.md|HEAD is not v$version
the port names another version|sed -i 's/"version": "$version"/"version": "0.9.0"/' ports/ferrox/vcpkg.json|ports/ferrox/vcpkg.json names '0.9.0', VERSION '$version'
no change log section|sed -i 's/^## $version /## 0.9.0 /' CHANGELOG.md|CHANGELOG.md's newest section names '0.9.0'
a Debian entry of another day|sed -i '0,/^ -- /s/Thu, 17 Dec 2026/Fri, 18 Dec 2026/' debian/changelog|are not debian/changelog's
the manual page of another version|sed -i 's/"ferrox $version"/"ferrox 0.9.0"/' doc/ferrox.1|doc/ferrox.1 names '0.9.0'
EOF

echo "== the release"
(cd "$repo" && bash scripts/release.sh "$version") > "$work/release.log" 2>&1 ||
  fail "release: $(cat "$work/release.log")"
cat "$work/release.log"
dist=$repo/dist
name=ferrox-$version
(cd "$dist" && sha256sum -c --quiet "$name.tar.gz.sha256" && sha512sum -c --quiet "$name.tar.gz.sha512") ||
  fail "the archive does not match its hashes"
sha256=$(cut -d' ' -f1 "$dist/$name.tar.gz.sha256")
sha512=$(cut -d' ' -f1 "$dist/$name.tar.gz.sha512")
listing=$(tar tzf "$dist/$name.tar.gz")
grep -qx "$name/VERSION" <<<"$listing" || fail "the archive has no $name/VERSION"
! grep -q "^$name/debian/" <<<"$listing" || fail "the archive holds debian/"
grep -q "SHA512 $sha512" "$dist/vcpkg-registry/ports/ferrox/portfile.cmake" ||
  fail "the registry's port does not pin the archive"
grep -q "sha256: \"$sha256\"" "$dist/conan/$name/conandata.yml" || fail "the recipe does not pin the archive"
cmp -s "$dist/debian/ferrox_$version.orig.tar.gz" "$dist/$name.tar.gz" ||
  fail "the Debian upstream tarball is not the archive"
cp "$dist/$name.tar.gz" "$work/archive"
printf 'x' >> "$dist/$name.tar.gz"
refused "the same version with other bytes" "dist/$name.tar.gz exists with other bytes" "$version"
cp "$work/archive" "$dist/$name.tar.gz"
registry_head=$(git -C "$dist/vcpkg-registry" rev-parse HEAD)
(cd "$repo" && bash scripts/release.sh "$version") > /dev/null 2>&1 || fail "the same release again was refused"
[ "$(git -C "$dist/vcpkg-registry" rev-parse HEAD)" = "$registry_head" ] ||
  fail "the same release again added to the registry"

echo "== the same bytes at another path, with another umask"
git clone -q "$repo" "$work/two/elsewhere/ferrox"
git -C "$work/two/elsewhere/ferrox" checkout -q "v$version"
(cd "$work/two/elsewhere/ferrox" && umask 077 && bash scripts/release.sh "$version") > /dev/null 2>&1 ||
  fail "the second release failed"
second=$(sha256sum < "$work/two/elsewhere/ferrox/dist/$name.tar.gz" | cut -d' ' -f1)
echo "first run:  $sha256"
echo "second run: $second"
[ "$second" = "$sha256" ] || fail "two runs of the release differ"

echo "== the roads from the release"
for road in debian vcpkg conan; do
  start=$SECONDS
  bash "tests/release/check_${road}_release.sh" "$repo" || fail "the $road road"
  echo "$road road: $((SECONDS - start)) s"
done
echo "release check passed"
