#!/usr/bin/env bash
# update-goldens.sh [BUILD_DIR]: writes the golden files anew with the ferrox
# of the build (default build/test, built first), from the fixtures the
# tests render them from. Review the difference (git diff tests) before
# committing it: a golden file is the output the tests hold ferrox to.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
cmake --build "$build" --target ferrox > /dev/null
ferrox=$build/ferrox/driver/ferrox
"$ferrox" --manifest tests/driver/fixtures/valid.json \
  --out-file tests/codegen/golden/worked_example.cpp --include-headers Greeter.hpp util/Plain.hpp
"$ferrox" --manifest tests/driver/fixtures/hostile-names.json \
  --out-file tests/driver/golden/hostile_names.cpp --include-headers 'h"\.h'
git status --short tests/codegen/golden tests/driver/golden
