#!/usr/bin/env bash
# Sets up a fresh machine, builds ferrox and generates the example module's
# factories into out/greeter_factories.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh --list scripts/build-packages.txt
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERROX_BUILD_TESTS=OFF
cmake --build build/release -j2 --target ferrox
mkdir -p out
build/release/ferrox/driver/ferrox \
  --manifest examples/greeter/greeter.manifest.json \
  --out-file out/greeter_factories.cpp \
  --include-headers Greeter.hpp Plain.hpp
echo "wrote out/greeter_factories.cpp"
