#!/usr/bin/env bash
# The library's dynamic symbol table must hold LogService's members, vtable
# and type information, and nothing else of its own. Compilers differ in
# which constructor and destructor variants they emit, so names are compared
# demangled and once each. The vtable is read from the library too: its size
# and where its pure slots stand pin the virtual members and their order.
set -euo pipefail
# shellcheck source=scripts/helpers.sh
. "$(dirname "$0")/../../scripts/helpers.sh"
library=$1
expected=$(quillet_exports | LC_ALL=C sort -u)
# Symbols the linker defines in every shared library, whichever it is.
linker='^(__bss_start|_edata|_end|_init|_fini)$'
actual=$(nm -DC --defined-only "$library" | sed -E 's/^[0-9a-f]+ [A-Za-z] //' |
  grep -Ev "$linker" | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  exit 1
fi

# Offset to top, type information, the two destructors, then the four
# operations, all pure: eight slots of a pointer's size.
pointer=$(readelf -h "$library" | awk '$1 == "Class:" { print ($2 == "ELF32") ? 4 : 8 }')
read -r vtable size < <(nm -DS --defined-only "$library" |
  awk '$4 == "_ZTVN7tavorin10logservice10LogServiceE" {print $1, $2}')
[ "$((16#$size))" -eq $((8 * pointer)) ] ||
  { echo "vtable is $((16#$size)) bytes, not $((8 * pointer))"; exit 1; }
pure=""
for slot in $(readelf -rW "$library" | awk '/__cxa_pure_virtual/ {print $1}'); do
  offset=$((16#$slot - 16#$vtable))
  [ "$offset" -ge 0 ] && [ "$offset" -lt $((8 * pointer)) ] && pure+="$offset "
done
expected_pure="$((4 * pointer)) $((5 * pointer)) $((6 * pointer)) $((7 * pointer)) "
[ "$pure" = "$expected_pure" ] ||
  { echo "pure vtable slots at byte offsets '$pure', not $expected_pure"; exit 1; }

soname=$(objdump -p "$library" | awk '/SONAME/ {print $2}')
[ "$soname" = "libquillet.so.1" ] || { echo "SONAME is '$soname'"; exit 1; }
echo "exports, vtable and SONAME as expected"
