#!/usr/bin/env bash
# part: GCC 12 and libstdc++: unit and process tests, valgrind, the schema in the editors' language service (npm), the package, Bazel, shared-cache and script checks
# The gcc part: GCC 12 and libstdc++, every test ctest knows of (unit,
# process, valgrind, schema, package, Bazel, shared caches, scripts).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/gcc.packages >&2
. scripts/helpers.sh
run_suite build/test
