#!/usr/bin/env bash
# Shared by the scripts that build from third-party archives, sourced:
#   vendored_archive <archive>         prints the path of a copy that matches
#                                      scripts/third-party.lock
#   unpack_vendored <archive> <folder> unpacks that copy there once (again
#                                      when the pin changes)
# A copy comes from ../shared/vendor, then FERROX_VENDOR_DIR, then the
# download cache build/deps/archives, filled from FERROX_VENDOR_MIRROR (a
# base URL; file:// serves) or else the archive's upstream URL. A copy that
# does not match its pin is refused wherever it lies, never passed over.

vendored_root() { (cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd); }

# pinned <archive>: prints "<sha256> <url>" from the lock.
pinned() {
  local lock
  lock=$(vendored_root)/scripts/third-party.lock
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
  local name=$1 root pin sum url dir source cache
  root=$(vendored_root)
  pin=$(pinned "$name") || return 1
  read -r sum url <<<"$pin"
  for dir in "$root/../shared/vendor" "${FERROX_VENDOR_DIR:-}"; do
    [ -n "$dir" ] && [ -f "$dir/$name" ] || continue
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
    source=${FERROX_VENDOR_MIRROR%/}/$name
  elif [ "${url#subset-of:}" = "$url" ]; then
    source=$url
  else
    echo "$name (sha256 $sum, cut from ${url#subset-of:}) is in neither ../shared/vendor nor FERROX_VENDOR_DIR; put it in one, or name a mirror that serves it with FERROX_VENDOR_MIRROR" >&2
    return 1
  fi
  mkdir -p "$cache"
  local said
  if ! said=$(curl -fsSL --connect-timeout 20 -o "$cache/$name.part" "$source" 2>&1); then
    rm -f "$cache/$name.part"
    echo "$name (sha256 $sum) is in neither ../shared/vendor nor FERROX_VENDOR_DIR, and $source did not serve it (${said//$'\n'/ }); put it in one, or name a mirror that serves it with FERROX_VENDOR_MIRROR" >&2
    return 1
  fi
  matches_pin "$cache/$name.part" "$sum" "$source" || { rm -f "$cache/$name.part"; return 1; }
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
