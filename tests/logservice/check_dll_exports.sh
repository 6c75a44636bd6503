#!/usr/bin/env bash
# check_dll_exports.sh <dll> <objdump> <c++filt>: the DLL's export table must
# hold what the Debian symbols file lists, demangled and once each, and
# nothing else.
# The one exception: MinGW does not export the type information's name
# string, which type_info there compares by content, not by address.
set -euo pipefail
# shellcheck source=scripts/helpers.sh
. "$(dirname "$0")/../../scripts/helpers.sh"
dll=$1 objdump=$2 cxxfilt=$3
expected=$(quillet_exports | grep -v '^typeinfo name for ' | LC_ALL=C sort -u)
actual=$("$objdump" -p "$dll" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/ s/^[[:space:]]*\[ *[0-9]*\] //p' |
  "$cxxfilt" | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  exit 1
fi
echo "DLL exports as expected: $(wc -l <<<"$actual") names"
