#!/usr/bin/env bash
# release.sh VERSION [--url URL] [--vcpkg-registry DIR]: makes the release
# of the commit tagged vVERSION, which must be the checked-out, clean tree
# whose version files all name VERSION and whose change logs have its entry.
# It writes, into dist/:
#   ferrox-VERSION.tar.gz       git archive of the tag, the same bytes on
#                               every run and machine, with .sha256, .sha512
#   vcpkg-registry/             a vcpkg git registry (or DIR) with the port
#                               of this release added, in one commit
#   conan/ferrox-VERSION/       the recipe for a Conan remote, with its
#                               conandata.yml and a test_package of its own
#   debian/                     the Debian source package (.orig.tar.gz,
#                               .debian.tar.xz, .dsc)
# URL is where the archive will be published (default: its file:// URL in
# dist/); the port and the recipe download it from there and check it.
# Bad input changes nothing; a release of this version with other bytes is
# never replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() { echo "usage: scripts/release.sh VERSION [--url URL] [--vcpkg-registry DIR]" >&2; exit 2; }
refuse() { echo "release: $*" >&2; exit 1; }
[ $# -ge 1 ] || usage
version=$1
shift
dist=$root/dist
url=""
registry=$dist/vcpkg-registry
while [ $# -gt 0 ]; do
  case $1 in
    --url) [ $# -ge 2 ] || usage; url=$2; shift 2 ;;
    --vcpkg-registry) [ $# -ge 2 ] || usage; registry=$(realpath -m "$2"); shift 2 ;;
    *) usage ;;
  esac
done
name=ferrox-$version
for tool in git gzip python3 dpkg-source; do
  command -v "$tool" > /dev/null || refuse "$tool is needed (dpkg-source is in Debian's dpkg-dev)"
done
# A path's spaces and other such bytes percent-encoded, as a URL takes them.
[ -n "$url" ] || url=file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' \
  "$dist/$name.tar.gz")
# The URL is written into the port's CMake and the recipe's YAML.
[[ $url =~ ^[A-Za-z][A-Za-z0-9+.-]*://[A-Za-z0-9._~:/?#@!\&\'()*+,=%-]+$ ]] ||
  refuse "'$url' is not a URL this release can name (a scheme, then no spaces, quotes, backslashes, '\$' or ';')"

faults=$(bash scripts/check-version.sh "$version" 2>&1) ||
  refuse "the version files disagree: ${faults//$'\n'/; }"
! sed -n "/^## $version (/,/^## /p" CHANGELOG.md | grep -F "(what changed for module authors)" > /dev/null ||
  refuse "CHANGELOG.md's section $version is not written yet"
changes=$(git status --porcelain)
[ -z "$changes" ] || refuse "the tree has changes not committed: $(head -5 <<<"$changes" | xargs)"
tagged=$(git rev-parse -q --verify "refs/tags/v$version^{commit}") ||
  refuse "there is no tag v$version: tag the release's commit (git tag -a v$version) and check it out"
[ "$tagged" = "$(git rev-parse HEAD)" ] || refuse "HEAD is not v$version: check out the tag first"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same bytes wherever it is made: git's own tar of the tag with a
# fixed file mode mask and no line-end conversion, compressed without a
# name or time stamp. debian/ travels in the Debian source package alone,
# as a Debian revision of the upstream archive.
archive() { git -c tar.umask=0022 -c core.autocrlf=false archive --format=tar "$@"; }
archive --prefix="$name/" "v$version" -- . ':(exclude)debian' | gzip -n -6 > "$work/$name.tar.gz"
if [ -e "$dist/$name.tar.gz" ] && ! cmp -s "$work/$name.tar.gz" "$dist/$name.tar.gz"; then
  refuse "dist/$name.tar.gz exists with other bytes (sha256 $(sha256sum < "$dist/$name.tar.gz" | cut -d' ' -f1), this tag gives $(sha256sum < "$work/$name.tar.gz" | cut -d' ' -f1)): a published release is never remade; release a new version"
fi
sha256=$(sha256sum < "$work/$name.tar.gz" | cut -d' ' -f1)
sha512=$(sha512sum < "$work/$name.tar.gz" | cut -d' ' -f1)
echo "$sha256  $name.tar.gz" > "$work/$name.tar.gz.sha256"
echo "$sha512  $name.tar.gz" > "$work/$name.tar.gz.sha512"
mkdir "$work/src"
tar xzf "$work/$name.tar.gz" -C "$work/src"
src=$work/src/$name

# The vcpkg port: the overlay port's files, its source the archive.
port=$work/port/ferrox
mkdir -p "$port"
cp "$src/ports/ferrox/vcpkg.json" "$src/ports/ferrox/usage" "$port/"
{
  cat <<EOF
# The source: release $version's archive, checked by its SHA512.
vcpkg_download_distfile(ARCHIVE
    URLS "$url"
    FILENAME "$name.tar.gz"
    SHA512 $sha512
)
vcpkg_extract_source_archive(SOURCE_PATH ARCHIVE "\${ARCHIVE}")
EOF
  sed '1,/^# ---- end of the source$/d' "$src/ports/ferrox/portfile.cmake"
} > "$port/portfile.cmake"

# The Conan recipe: the root recipe, which fetches the archive that its
# conandata.yml names, and the test_package with the example inside it.
recipe=$work/conan/$name
mkdir -p "$recipe/test_package"
cp "$src/conanfile.py" "$src/VERSION" "$recipe/"
cat > "$recipe/conandata.yml" <<EOF
sources:
  "$version":
    url: "$url"
    sha256: "$sha256"
EOF
cp "$src/test_package/conanfile.py" "$src/test_package/CMakeLists.txt" "$recipe/test_package/"
cp -r "$src/examples/greeter" "$recipe/test_package/greeter"
cp -r "$src/tests/support/framework" "$recipe/test_package/framework"

# The Debian source package, its upstream tarball the archive itself.
debian=$work/debian
mkdir "$debian"
cp "$work/$name.tar.gz" "$debian/ferrox_$version.orig.tar.gz"
mv "$src" "$debian/$name"
archive "v$version" -- debian | tar x -C "$debian/$name"
(cd "$debian" && dpkg-source -b "$name") > "$work/dpkg-source.log" 2>&1 ||
  refuse "dpkg-source: $(cat "$work/dpkg-source.log")"
rm -rf "${debian:?}/$name"

# Last, what cannot be taken back: the registry's commit, then dist/. Its
# author, committer and date are the tag's (an annotated tag's tagger, else
# the tagged commit's committer), so the same tag and URL give the same
# commit, the baseline module authors pin.
IFS='|' read -r who email when < <(git for-each-ref --format='%(taggername)|%(taggeremail:trim)|%(taggerdate:raw)' "refs/tags/v$version")
[ -n "$who" ] || IFS='|' read -r who email when < <(git log -1 --date=raw --format='%cn|%ce|%cd' "v$version")
baseline=$(GIT_AUTHOR_NAME=$who GIT_AUTHOR_EMAIL=$email GIT_AUTHOR_DATE=$when \
  GIT_COMMITTER_NAME=$who GIT_COMMITTER_EMAIL=$email GIT_COMMITTER_DATE=$when \
  python3 scripts/vcpkg_registry.py "$registry" "$port") ||
  refuse "the vcpkg registry $registry did not take the port"
mkdir -p "$dist/conan" "$dist/debian"
mv "$work/$name.tar.gz" "$work/$name.tar.gz.sha256" "$work/$name.tar.gz.sha512" "$dist/"
rm -rf "${dist:?}/conan/$name"
mv "$recipe" "$dist/conan/"
rm -f "$dist/debian/ferrox_$version"[.-]*
mv "$debian"/* "$dist/debian/"

cat <<EOF
Release $version of ferrox and quillet:
  dist/$name.tar.gz
    sha256 $sha256
    sha512 $sha512
    to be published at $url
  vcpkg registry $registry, commit $baseline (the baseline for vcpkg-configuration.json)
  Conan recipe dist/conan/$name (conan create, then conan upload to your remote)
  Debian source package dist/debian/ferrox_$(sed -nE '1s/^ferrox \(([^)]+)\).*/\1/p' debian/changelog).dsc
EOF
