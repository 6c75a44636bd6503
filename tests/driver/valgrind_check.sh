#!/usr/bin/env bash
# Runs ferrox under valgrind on manifests it accepts and rejects: no memory
# errors and no leaks of any kind, whatever the outcome.
set -euo pipefail
ferrox=$1; shift
suppressions=--suppressions=$(dirname "$0")/valgrind.supp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for manifest in "$@" /dev/null "$work/absent.json"; do
  status=0
  valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=all "$suppressions" \
    --errors-for-leak-kinds=all --log-file="$work/valgrind.log" \
    "$ferrox" --manifest "$manifest" --out-file "$work/gen.cpp" --include-headers a.h \
    2> /dev/null || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 255 ]; then
    echo "valgrind found faults with $manifest (status $status):"
    cat "$work/valgrind.log"
    failed=1
  fi
done
# A command-line failure exits before any manifest is read.
valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=all "$suppressions" \
  --errors-for-leak-kinds=all "$ferrox" --manifest 2> "$work/valgrind.log" || [ $? -eq 255 ] \
  || { cat "$work/valgrind.log"; failed=1; }
[ "$failed" -eq 0 ] && echo "no valgrind findings"
exit "$failed"
