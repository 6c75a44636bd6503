#!/usr/bin/env bash
# part: configure refuses a JsonCpp built without exceptions
# ferrox against a JsonCpp built with JSON_USE_EXCEPTION=0, as some build
# systems build it: configure stops with a message that says why, rather
# than building a ferrox that aborts on some manifests. (This configure must
# fail, so it is not run strictly.)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/jsoncpp-noexcept.packages >&2
. scripts/helpers.sh
deps=$(bash scripts/build-deps.sh noexcept -DCMAKE_CXX_FLAGS=-DJSON_USE_EXCEPTION=0)
rm -rf build/noexcept
if cmake -S . -B build/noexcept -G Ninja -DCMAKE_PREFIX_PATH="$deps" -DFERROX_BUILD_TESTS=OFF \
    > build/noexcept.log 2>&1; then
  fail "configure took a JsonCpp without exceptions"
fi
grep -q "ferrox needs a JsonCpp that raises its errors as exceptions" build/noexcept.log ||
  fail "configure failed otherwise: $(cat build/noexcept.log)"
echo "JsonCpp without exceptions: configure refuses it, as it should"
