#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# unit tests, the free test ROMs, the player's headless and Xvfb tests,
# the player built against the Dear ImGui 1.92 series, and the fuzz targets
# for a bounded number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh test
jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Paths under the folder that holds the project and ../shared are hashed as
# relative ones, so a clone elsewhere reuses what an earlier run compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=ON "${launcher[@]}"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The player against Dear ImGui 1.92 (Debian's libimgui-dev is 1.86): only
# what the Xvfb start-up test needs, without link-time optimisation; the test
# runs whole (picture, F1, F11, menus by mouse, Quit, the remembered size).
imgui_tarball=../shared/third_party/imgui_1.92.2b+ds.orig.tar.xz
if [ -f "$imgui_tarball" ]; then
  mkdir -p build-imgui192
  [ -d build-imgui192/imgui-1.92.2b ] || tar -xJf "$imgui_tarball" -C build-imgui192
  cmake -S . -B build-imgui192 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DQUARNEL_TESTS=OFF \
    -DIMGUI_DIR="$PWD/build-imgui192/imgui-1.92.2b" "${launcher[@]}"
  cmake --build build-imgui192 -j"$jobs" --target quarnel-dev gbrun
  status=0
  tests/platform/e2e_xvfb.sh "$PWD/build-imgui192/quarnel-dev" "$PWD/build-imgui192/gbrun" \
    "$(cd .. && pwd)/shared/testroms" "$PWD/build-imgui192/e2e" || status=$?
  [ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
else
  echo "skipped: the player against Dear ImGui 1.92 ($imgui_tarball not found)"
fi

# The Windows package: cross-built (its libraries once, into a cache outside
# the tree) and run under Wine on a virtual display beside the Linux build.
./scripts/build-windows.sh build-windows
nice -n 10 cmake --build build-windows -j"$jobs" --target windows_tests
status=0
tests/windows/e2e_wine.sh build-windows/quarnel-*-windows-x64.zip build ../shared/testroms build-windows/e2e \
  build-windows/windows_tests.exe || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"

if [ -d tests/fuzz ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUARNEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
  # Only the fuzz targets: the product's own libraries are not needed here.
  mapfile -t fuzz_targets < <(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \(fuzz_[a-z_]*\)$/\1/p')
  cmake --build build-fuzz -j"$jobs" --target "${fuzz_targets[@]}"
  ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
fi
