#!/usr/bin/env bash
# part: the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, without the package checks
# The sanitizers part: the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the build leaves the package checks out).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/sanitizers.packages >&2
. scripts/helpers.sh
run_suite build/sanitize -DFERROX_SANITIZE=ON
