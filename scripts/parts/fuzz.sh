#!/usr/bin/env bash
# part: each fuzz target for `FUZZ_SECONDS` seconds (default 60)
# The fuzz part: each fuzz target for FUZZ_SECONDS seconds (default 60).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/fuzz.packages >&2
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
