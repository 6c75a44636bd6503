#!/usr/bin/env bash
# build-apt-repository.sh VERSION [--repository DIR]: builds the binary
# packages of release VERSION from its Debian source package in dist/debian
# (scripts/release.sh makes it) and adds them to the company's apt
# repository in DIR (default dist/apt), made when it does not exist: the
# packages in pool/main/f/ferrox/ beside those of earlier releases, the
# index dists/<codename>/main/binary-<arch>/Packages naming them all, and
# dists/<codename>/Release signed (InRelease, Release.gpg), the codename
# this machine's, the architectures this machine's and arm64 (cross-built:
# dpkg --add-architecture arm64, crossbuild-essential-arm64 and
# libjsoncpp-dev:arm64 installed). The key that signs it comes from the
# environment, never the tree or the command line:
#   FERROX_APT_KEY_FILE        a file holding the secret key (gpg --export-secret-keys)
#   FERROX_APT_GNUPGHOME       or a GnuPG home holding it, with FERROX_APT_KEY_ID
#                              naming it where it holds more than one
#   FERROX_APT_PASSPHRASE_FILE the file of its passphrase, if it has one
# Its public key is written beside dists/ as ferrox-archive-keyring.gpg
# (for /etc/apt/keyrings) and ferrox-archive-keyring.asc.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/helpers.sh

usage() { echo "usage: scripts/build-apt-repository.sh VERSION [--repository DIR]" >&2; exit 2; }
refuse() { echo "build-apt-repository: $*" >&2; exit 1; }
[ $# -ge 1 ] || usage
version=$1
shift
repository=$root/dist/apt
while [ $# -gt 0 ]; do
  case $1 in
    --repository) [ $# -ge 2 ] || usage; repository=$(realpath -m "$2"); shift 2 ;;
    *) usage ;;
  esac
done
for tool in dpkg-source dpkg-buildpackage apt-ftparchive gpg; do
  command -v "$tool" > /dev/null || refuse "$tool is needed (dpkg-dev, apt-utils, gnupg)"
done
revision=$(sed -nE "s/^ferrox \(($version-[^)]+)\).*/\1/p" debian/changelog | head -1)
dsc=$root/dist/debian/ferrox_$revision.dsc
if [ -z "$revision" ] || [ ! -f "$dsc" ]; then
  refuse "no Debian source package of $version in dist/debian: run scripts/release.sh $version first"
fi

work=$(mktemp -d)
# The agent of a GnuPG home of this run's own ends with it.
trap '[ ! -d "$work/gnupg" ] || GNUPGHOME=$work/gnupg gpgconf --kill gpg-agent 2> /dev/null; rm -rf "$work"' EXIT
# The signing key, in a GnuPG home of this run's own unless one is named.
if [ -n "${FERROX_APT_KEY_FILE:-}" ]; then
  export GNUPGHOME=$work/gnupg
  mkdir -m 700 "$GNUPGHOME"
  gpg --batch --quiet --import "$FERROX_APT_KEY_FILE" 2> "$work/import.log" ||
    refuse "FERROX_APT_KEY_FILE: $(cat "$work/import.log")"
elif [ -n "${FERROX_APT_GNUPGHOME:-}" ]; then
  export GNUPGHOME=$FERROX_APT_GNUPGHOME
else
  refuse "no signing key: set FERROX_APT_KEY_FILE, or FERROX_APT_GNUPGHOME (and FERROX_APT_KEY_ID)"
fi
mapfile -t keys < <(gpg --batch --with-colons --list-secret-keys ${FERROX_APT_KEY_ID:+"$FERROX_APT_KEY_ID"} 2> /dev/null |
  awk -F: '$1 == "fpr" && previous == "sec" { print $10 } { previous = $1 }')
[ ${#keys[@]} -eq 1 ] || refuse "the signing key: ${#keys[@]} secret keys found; name one with FERROX_APT_KEY_ID"
sign=(gpg --batch --yes --local-user "${keys[0]}")
[ -z "${FERROX_APT_PASSPHRASE_FILE:-}" ] ||
  sign+=(--pinentry-mode loopback --passphrase-file "$FERROX_APT_PASSPHRASE_FILE")

# The binary packages, built from the source package as a builder would:
# for this machine's architecture, and for arm64 with Debian's cross
# compiler and the arm64 build dependencies.
arch=$(dpkg --print-architecture)
architectures=("$arch")
[ "$arch" = arm64 ] || architectures+=(arm64)
(cd "$work" && dpkg-source -x "$dsc" source > /dev/null) || refuse "dpkg-source -x $dsc failed"
for target in "${architectures[@]}"; do
  cross=()
  if [ "$target" != "$arch" ]; then
    (cd "$work/source" && dpkg-checkbuilddeps -a "$target" > "$work/deps.log" 2>&1) ||
      refuse "the $target packages need Debian's cross build dependencies (dpkg --add-architecture $target;" \
        "apt-get install crossbuild-essential-$target libjsoncpp-dev:$target): $(cat "$work/deps.log")"
    cross=(-a "$target" "-Pcross,nocheck")
  fi
  cp -a "$work/source" "$work/build-$target"
  (cd "$work/build-$target" && DEB_BUILD_OPTIONS="parallel=$(part_jobs)" dpkg-buildpackage -us -uc -b "${cross[@]}") \
    > "$work/build-$target.log" 2>&1 ||
    refuse "dpkg-buildpackage for $target failed; the end of its log: $(tail -n 30 "$work/build-$target.log")"
done

# shellcheck disable=SC1091 # the machine's own file
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
pool=$repository/pool/main/f/ferrox
mkdir -p "$pool"
for deb in "$work"/*.deb; do
  if [ -e "$pool/${deb##*/}" ] && ! cmp -s "$deb" "$pool/${deb##*/}"; then
    refuse "$pool holds ${deb##*/} with other bytes: a published package is never replaced; release a new version"
  fi
done
cp -n "$work"/*.deb "$pool/"
cd "$repository"
rm -f "dists/$codename/Release" "dists/$codename/InRelease" "dists/$codename/Release.gpg"
for target in "${architectures[@]}"; do
  index=dists/$codename/main/binary-$target
  mkdir -p "$index"
  apt-ftparchive --arch "$target" packages pool > "$index/Packages"
  gzip -n -9 -k -f "$index/Packages"
done
apt-ftparchive -o APT::FTPArchive::Release::Origin=ferrox -o APT::FTPArchive::Release::Label=ferrox \
  -o APT::FTPArchive::Release::Codename="$codename" -o APT::FTPArchive::Release::Suite="$codename" \
  -o APT::FTPArchive::Release::Architectures="${architectures[*]}" -o APT::FTPArchive::Release::Components=main \
  release "dists/$codename" > "$work/Release"
mv "$work/Release" "dists/$codename/Release"
if ! { "${sign[@]}" --clearsign -o "dists/$codename/InRelease" "dists/$codename/Release" &&
  "${sign[@]}" --armor --detach-sign -o "dists/$codename/Release.gpg" "dists/$codename/Release"; } 2> "$work/sign.log"; then
  refuse "signing: $(cat "$work/sign.log")"
fi
gpg --batch --export "${keys[0]}" > ferrox-archive-keyring.gpg
gpg --batch --armor --export "${keys[0]}" > ferrox-archive-keyring.asc
echo "apt repository $repository: ferrox $revision added for $codename/${architectures[*]}, signed by ${keys[0]}"
