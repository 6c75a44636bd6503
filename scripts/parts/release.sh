#!/usr/bin/env bash
# part: `scripts/release.sh` on a tagged copy of the tree, bad input refused, the same bytes and registry commit twice, the next version released beside it, each road from the release offline: the vcpkg registry (x64-linux, x64-mingw-dynamic under Wine, arm64-linux under qemu), the Conan remote (Conan's server on 127.0.0.1, a fresh home with `--build=never`, a MinGW create under Wine, an armv8 create under qemu), the Debian source package, the ready-built archives (the same bytes twice, a clean Debian root, an arm64 root under qemu, MinGW under Wine); then both releases: the signed apt repository of amd64 and arm64 packages served to a clean amd64 and a clean arm64 root (the README's commands: install, upgrade; a tampered and a foreign repository refused), the vcpkg registry (old baseline, override, `x-update-baseline`) and the Conan remote (range, lock file)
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

echo "== the same tag and URL, the same bytes and registry commit: at another path (with a space), umask and git identity"
url=https://artifacts.example.invalid/ferrox/$name.tar.gz
for clone in "$work/a/ferrox" "$work/b c/ferrox"; do
  git clone -q "$repo" "$clone"
  git -C "$clone" checkout -q "v$version"
done
(cd "$work/a/ferrox" && bash scripts/release.sh "$version" --url "$url" --vcpkg-registry "$work/registry-a") \
  > "$work/a.log" 2>&1 || fail "the release in a/: $(cat "$work/a.log")"
mkdir -p "$work/home"
printf '[user]\n\tname = someone else\n\temail = else@ferrox.invalid\n' > "$work/home/.gitconfig"
sleep 1
(cd "$work/b c/ferrox" && umask 077 && HOME=$work/home bash scripts/release.sh "$version" --url "$url" \
  --vcpkg-registry "$work/registry-b") > "$work/b.log" 2>&1 || fail "the release in 'b c/': $(cat "$work/b.log")"
second=$(sha256sum < "$work/b c/ferrox/dist/$name.tar.gz" | cut -d' ' -f1)
echo "first run:  archive $sha256, registry $(git -C "$work/registry-a" rev-parse HEAD)"
echo "second run: archive $second, registry $(git -C "$work/registry-b" rev-parse HEAD)"
[ "$second" = "$sha256" ] || fail "two runs of the release differ"
[ "$(git -C "$work/registry-a" rev-parse HEAD)" = "$(git -C "$work/registry-b" rev-parse HEAD)" ] ||
  fail "two runs of the release give two registry commits"
# The default URL of a checkout whose path has a space: percent-encoded,
# and what the port's and the recipe's downloads read is the archive.
(cd "$work/b c/ferrox" && bash scripts/release.sh "$version") > "$work/b-default.log" 2>&1 ||
  fail "the release at a path with a space: $(cat "$work/b-default.log")"
spaced=$(sed -n 's/^    URLS "\(.*\)"$/\1/p' "$work/b c/ferrox/dist/vcpkg-registry/ports/ferrox/portfile.cmake")
[ "$spaced" = "file://${work}/b%20c/ferrox/dist/$name.tar.gz" ] || fail "the default URL at 'b c/': $spaced"
grep -qF "url: \"$spaced\"" "$work/b c/ferrox/dist/conan/$name/conandata.yml" || fail "the recipe's URL is not $spaced"
curl -fsS "$spaced" | cmp -s - "$dist/$name.tar.gz" || fail "curl does not read the archive at $spaced"
# Conan turns a file: URL into a path so.
python3 -c 'import filecmp, sys, urllib.parse, urllib.request
path = urllib.request.url2pathname(urllib.parse.urlparse(sys.argv[1]).path)
sys.exit(0 if filecmp.cmp(path, sys.argv[2], shallow=False) else 1)' "$spaced" "$dist/$name.tar.gz" ||
  fail "the path Conan takes from $spaced is not the archive"
echo "a path with a space: the default URL is $spaced, which curl and Conan read"

echo "== the next version, released beside the first"
next=$(echo "$version" | awk -F. '{ print $1 "." $2 + 1 ".0" }')
one=$work/a/ferrox
old_archive=$(sha256sum < "$one/dist/$name.tar.gz")
(cd "$one" && bash scripts/next-version.sh "$next" --date 2026-12-18) > "$work/next.log" 2>&1 ||
  fail "next-version: $(cat "$work/next.log")"
committed "$one" "Start $next"
git -C "$one" tag "v$next"
err=$(cd "$one" && bash scripts/release.sh "$next" 2>&1) && fail "released $next with its change log section unwritten"
grep -qF "CHANGELOG.md's section $next is not written yet" <<<"$err" || fail "an unwritten section: $err"
sed -i 's/^- (what changed for module authors)$/- A second release./' "$one/CHANGELOG.md"
committed "$one" "The change log of $next"
git -C "$one" tag -f "v$next" > /dev/null
(cd "$one" && bash scripts/release.sh "$next" --url "${url/$version/$next}" --vcpkg-registry "$work/registry-a") \
  > "$work/next-release.log" 2>&1 || fail "the release of $next: $(cat "$work/next-release.log")"
[ "$(sha256sum < "$one/dist/$name.tar.gz")" = "$old_archive" ] || fail "the release of $next changed $name.tar.gz"
for held in "ferrox-$next.tar.gz" "conan/ferrox-$next" "conan/$name"; do
  [ -e "$one/dist/$held" ] || fail "dist/ does not hold both releases: no $held"
done
python3 - "$work/registry-a" "$version" "$next" <<'PY' || fail "the registry does not hold both versions"
import json, sys
registry, old, new = sys.argv[1:]
versions = json.load(open(registry + "/versions/f-/ferrox.json"))["versions"]
assert [v["version"] for v in versions] == [new, old], versions
assert versions[0]["git-tree"] != versions[1]["git-tree"], versions
baseline = json.load(open(registry + "/versions/baseline.json"))["default"]["ferrox"]
assert baseline == {"baseline": new, "port-version": 0}, baseline
PY
echo "next version $next: a section to write first, then released beside $version (both in dist/ and the registry, the baseline $next)"

echo "== the roads from the release"
for road in debian vcpkg conan archives; do
  start=$SECONDS
  bash "tests/release/check_${road}_release.sh" "$repo" || fail "the $road road"
  echo "$road road: $((SECONDS - start)) s"
done
echo "== the roads of both releases"
start=$SECONDS
bash tests/release/check_apt_release.sh "$one" "$version" "$next" || fail "the apt road"
echo "apt road: $((SECONDS - start)) s"
start=$SECONDS
bash tests/release/check_upgrades_release.sh "$one" "$work/registry-a" "$version" "$next" ||
  fail "the upgrades through vcpkg and Conan"
echo "upgrades through vcpkg and Conan: $((SECONDS - start)) s"
echo "release check passed"
