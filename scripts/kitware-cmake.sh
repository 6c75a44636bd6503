#!/usr/bin/env bash
# kitware-cmake.sh VERSION...: installs Kitware's CMake builds that
# tests/cmake-versions pins (npm ci, once per change of the lock file) and
# prints the bin folder of each version named.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/helpers.sh
hold_lock kitware-cmake
tools=$PWD/build/cmake-versions
mkdir -p "$tools"
lock=$(sha256sum < tests/cmake-versions/package-lock.json | cut -d' ' -f1)
if [ "$(cat "$tools/.installed" 2>/dev/null)" != "$lock" ]; then
  cp tests/cmake-versions/package.json tests/cmake-versions/package-lock.json "$tools/"
  npm ci --prefix "$tools" --no-audit --no-fund --loglevel=error >&2
  echo "$lock" > "$tools/.installed"
fi
for version in "$@"; do
  dir=$tools/node_modules/cmake-$version
  [ -d "$dir" ] || { echo "CMake $version is not pinned in tests/cmake-versions" >&2; exit 1; }
  # npm links the programs of one package of a name only.
  chmod +x "$dir"/bin/*
  [ "$("$dir/bin/cmake" --version | head -1)" = "cmake version $version" ] ||
    { echo "$dir runs $("$dir/bin/cmake" --version | head -1)" >&2; exit 1; }
  echo "$dir/bin"
done
