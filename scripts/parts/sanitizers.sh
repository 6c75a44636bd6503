#!/usr/bin/env bash
# The sanitizers part: the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the build leaves the package checks out).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/helpers.sh
run_suite build/sanitize -DFERROX_SANITIZE=ON
