#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# unit tests, the free test ROMs, the player's headless and Xvfb tests,
# and the fuzz targets for a bounded number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ -d tests/fuzz ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUARNEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-fuzz -j"$jobs"
  ctest --test-dir build-fuzz --output-on-failure
fi
