#!/usr/bin/env bash
# strict-configure.sh <cmake arguments...>: configures with the cmake on
# PATH as strict CI does (-Wdev -Werror=dev) and fails
# on any diagnostic of CMake's, a warning or deprecation included.
# (--warn-uninitialized is left out of the project's own configure, and the
# consumer checks add it: CMake's own find modules, FindPython
# among them, read variables they never set.)
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
cmake "$@" -Wdev -Werror=dev > "$log" 2>&1 || status=$?
cat "$log"
if [ $status -ne 0 ] || grep -qE "^CMake (Deprecation )?(Warning|Error)" "$log"; then
  echo "FAIL: configure with $(cmake --version | head -1) gave a diagnostic" >&2
  exit 1
fi
