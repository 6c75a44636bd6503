#!/usr/bin/env bash
# check_debian.sh <source>: builds the Debian packages from a clean copy of
# the tree with dpkg-buildpackage, checks them with lintian (no error, no
# warning), installs them, and uses them as a module author on Debian would:
# the consumer project builds against the system packages alone and its host
# loads the modules; pkg-config names the system directories. The packages
# are removed again at the end. Installing takes root, or sudo.
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
. "$source/scripts/helpers.sh"
# It installs and removes the system's packages: one such check at a time.
hold_machine_lock system-packages
packages=(ferrox libquillet1 libquillet-dev)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep 'ok installed' > /dev/null; then
    fail "$package is installed already; this check installs and removes it"
  fi
done
cleanup() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "${packages[@]}" > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

copy_tree "$source" "$work/ferrox"
(cd "$work/ferrox" && DEB_BUILD_OPTIONS="parallel=${FERROX_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1 ||
  fail "dpkg-buildpackage: $(tail -n 40 "$work/build.log")"
built=$(find "$work" -maxdepth 1 -name '*.deb' -printf '%f\n' | sed -E 's|^([^_]+)_.*|\1|' | grep -v -- '-dbgsym$' | sort | xargs)
[ "$built" = "$(printf '%s\n' "${packages[@]}" | sort | xargs)" ] || fail "built the packages $built"
# The package build checks quillet's exports against the symbols file at
# the strictest level: one export more or fewer fails it.
staged=$work/ferrox/debian/libquillet1
[ -d "$staged" ] || fail "no staged libquillet1 tree after the build"
grep -v '"vtable for' "$source/debian/libquillet1.symbols" > "$work/fewer.symbols"
if (cd "$work/ferrox" && dpkg-gensymbols -plibquillet1 -v"$(cat "$source/VERSION")" -P"$staged" -I"$work/fewer.symbols" \
    -c4 -O/dev/null) > /dev/null 2>&1; then
  fail "an export missing from the symbols file does not fail the package build"
fi
grep -q 'dh_makeshlibs -- -c4' "$source/debian/rules" || fail "debian/rules does not check symbols strictly"

# One licence: the packages' copyright states the terms of LICENSE.
copyright=$(dpkg-deb --fsys-tarfile "$work"/libquillet1_*.deb | tar xO ./usr/share/doc/libquillet1/copyright)
terms=$(sed -n '/^License:/,/^$/p' <<<"$copyright" | sed '1d;s/^ //' | xargs)
[ "$terms" = "$(sed 1d "$source/LICENSE" | xargs)" ] ||
  fail "debian/copyright's terms are not LICENSE's: $terms"
grep -q "^Copyright: $(head -1 "$source/LICENSE" | sed 's/^Copyright //')\$" <<<"$copyright" ||
  fail "debian/copyright's holder is not LICENSE's"

echo "== lintian"
lintian --display-info --fail-on error,warning "$work"/ferrox_*.changes | tee "$work/lintian.log" ||
  fail "lintian found errors or warnings"

echo "== installed"
(cd "$work" && $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  ./ferrox_*.deb ./libquillet1_*.deb ./libquillet-dev_*.deb) > "$work/install.log" 2>&1 ||
  fail "install: $(cat "$work/install.log")"
for package in "${packages[@]}"; do
  echo "$package: $(dpkg -L "$package" | while read -r f; do [ -d "$f" ] || echo "$f"; done | xargs)"
done
flags=$(pkg-config --cflags --libs quillet | xargs)  # without its trailing space
[ "$flags" = "-lquillet" ] || fail "pkg-config gives '$flags'"
tool=$(pkg-config --variable=ferrox ferrox)
[ "$tool" = /usr/bin/ferrox ] || fail "ferrox.pc names '$tool'"

src="$work/consumer"
cp -r "$source/tests/package/consumer" "$src"
configure "$src" "$src/build" Ninja
log=$(cmake --build "$src/build" -j"${FERROX_JOBS:-$(nproc)}" 2>&1) || fail "consumer build: $log"
expect_modules_load "$src/build/host" "$src/build/alpha" "$src/build/beta"
echo "Debian package check passed"
