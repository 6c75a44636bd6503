#!/usr/bin/env bash
# Shared by the scripts that build from ../shared/vendor: where it is, and
# unpack_vendored <archive> <folder>, which checks the archive against
# SHA256SUMS and unpacks it there once (again when the archive changes).
vendor_dir() {
  local dir=${FERROX_VENDOR_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/shared/vendor}
  if [ ! -f "$dir/SHA256SUMS" ]; then
    echo "The vendored sources are not there: expected $dir with SHA256SUMS (set FERROX_VENDOR_DIR to another folder)" >&2
    return 1
  fi
  echo "$dir"
}
unpack_vendored() {
  local archive=$1 into=$2 dir
  dir=$(vendor_dir) || return 1
  if [ ! -f "$dir/$archive" ]; then
    echo "The vendored archive $archive is missing from $dir" >&2
    return 1
  fi
  local sum
  sum=$(grep -E " \\*?$archive\$" "$dir/SHA256SUMS" | cut -d' ' -f1)
  [ -n "$sum" ] || { echo "$dir/SHA256SUMS has no line for $archive" >&2; return 1; }
  [ -f "$into/.unpacked" ] && [ "$(cat "$into/.unpacked")" = "$sum" ] && return 0
  echo "$sum  $dir/$archive" | sha256sum -c --quiet - >&2 ||
    { echo "$dir/$archive does not match its checksum in SHA256SUMS" >&2; return 1; }
  rm -rf "$into"
  mkdir -p "$into"
  tar xzf "$dir/$archive" -C "$into" --strip-components=1
  echo "$sum" > "$into/.unpacked"
}
