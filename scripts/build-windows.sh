#!/usr/bin/env bash
# Builds the Windows package on Debian: quarnel-VERSION-windows-x64.zip with
# quarnel.exe, quarnel-dev.exe, gbrun.exe and gbsecret.exe, linked statically
# (no DLL to ship), the licence, the third-party notices and a README.
#
#   scripts/build-windows.sh [BUILD_DIR]      (default: build-windows)
#
# It installs Debian's MinGW-w64 cross compiler and Wine when they are
# missing, then cross-builds the libraries the player links (SDL2, libpng
# with zlib, Zstandard, libsamplerate) from Debian's own source packages,
# once: they land in a cache folder outside the build tree, named after the
# source versions and this script's recipe, so later runs reuse them.
#   QUARNEL_WINDOWS_CACHE  the cache's parent folder
#                          (default: ${XDG_CACHE_HOME:-~/.cache}/quarnel-windows)
# Dear ImGui 1.92 comes from ../shared/third_party.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build-windows}")
cache_parent=${QUARNEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarnel-windows}
jobs=$(nproc)
quiet=(nice -n 10)
triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
imgui_tarball=$root/../shared/third_party/imgui_1.92.2b+ds.orig.tar.xz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

# --- Tools -------------------------------------------------------------------
tools=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev cmake make pkg-config zip)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The source packages come from the same suites as the binary ones.
src_list=/etc/apt/sources.list.d/quarnel-deb-src.sources
need_update=
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${as_root[@]}" tee "$src_list" >/dev/null
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "$need_update" ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# --- Dependencies from Debian's source packages --------------------------------
sources=(zlib libpng1.6 libzstd libsamplerate libsdl2)
# Each source package's versions, newest first.
versions_of() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -u -V -r
}
key_text=$(for s in "${sources[@]}"; do echo "$s $(versions_of "$s" | head -n 1)"; done
           sed -n '/^# --- recipe/,/^# --- end of recipe/p' "$0"; cat "$toolchain")
if echo "$key_text" | grep -q ' $'; then
  echo "No source package found for: $(echo "$key_text" | awk 'NF == 1 { print $1 }' | tr '\n' ' ')" >&2
  exit 1
fi
key=$(echo "$key_text" | sha256sum | cut -c1-16)
prefix=$cache_parent/deps-$key

# --- recipe (any change here builds the dependencies anew) ---
cross_cmake() {  # SOURCE_DIR BUILD_DIR OPTIONS...
  local src=$1 dir=$2
  shift 2
  "${quiet[@]}" cmake -S "$src" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUARNEL_WINDOWS_PREFIX="$prefix.part" \
    -DCMAKE_INSTALL_PREFIX="$prefix.part" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@" >"$dir.log" 2>&1
  "${quiet[@]}" cmake --build "$dir" -j"$jobs" >>"$dir.log" 2>&1
  cmake --install "$dir" >>"$dir.log" 2>&1
}

build_zlib() {  # Debian's zlib sources leave out the Windows makefiles: the library is its C files.
  local src=$1 o
  mkdir -p "$src/obj"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    "${quiet[@]}" $triple-gcc-posix -O2 -D_LARGEFILE64_SOURCE=1 -c "$src/$c.c" -o "$src/obj/$c.o"
  done
  $triple-gcc-ar-posix rcs "$prefix.part/lib/libz.a" "$src"/obj/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix.part/include/"
  o=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
  printf 'prefix=%s\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
    "$prefix" "$o" >"$prefix.part/lib/pkgconfig/zlib.pc"
}

build_dependency() {  # SOURCE_PACKAGE SOURCE_DIR
  local dir=$prefix.part/build/$1
  case $1 in
    zlib) build_zlib "$2" ;;
    libpng1.6)
      cross_cmake "$2" "$dir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
      ;;
    libzstd)
      cross_cmake "$2/build/cmake" "$dir" -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF \
        -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF
      ;;
    libsamplerate)
      cross_cmake "$2" "$dir" -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF
      ;;
    libsdl2)
      # Only what the player uses: video with Direct3D and software drawing,
      # audio, events, game controllers (XInput, DirectInput, HIDAPI),
      # timers, threads and the file-system paths. No OpenGL, Vulkan, force
      # feedback, sensors, battery or locale queries.
      cross_cmake "$2" "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DISKAUDIO=OFF -DSDL_CCACHE=OFF
      ;;
  esac
}
# --- end of recipe ---

if [ ! -f "$prefix/versions.txt" ]; then
  echo "Cross-building the dependencies into $prefix (once per source version)"
  rm -rf "$prefix.part"
  mkdir -p "$prefix.part"/{src,build,include,lib/pkgconfig,licenses}
  for s in "${sources[@]}"; do
    fetched=
    for v in $(versions_of "$s"); do
      # A version the index lists can be missing from the mirror: take the
      # next one down.
      if (cd "$prefix.part/src" && apt-get source -qq --download-only "$s=$v" >/dev/null 2>&1); then
        fetched=$v
        break
      fi
    done
    [ -n "$fetched" ] || { echo "Could not download the source package $s" >&2; exit 1; }
    dsc=$(ls "$prefix.part/src/${s}_${fetched#*:}.dsc")
    dpkg-source -x "$dsc" "$prefix.part/src/$s" >/dev/null 2>&1
    cp "$prefix.part/src/$s/debian/copyright" "$prefix.part/licenses/$s.txt"
    echo "  $s $fetched"
    build_dependency "$s" "$prefix.part/src/$s"
    echo "$s $fetched" >>"$prefix.part/versions.txt.part"
  done
  rm -rf "$prefix.part/src" "$prefix.part/build"
  mv "$prefix.part/versions.txt.part" "$prefix.part/versions.txt"
  # The .pc files name the folder they were built in.
  grep -rl "$prefix.part" "$prefix.part" | xargs -r sed -i "s|$prefix.part|$prefix|g"
  mv "$prefix.part" "$prefix"
fi
echo "Dependencies: $prefix"

# --- The programs -------------------------------------------------------------
[ -f "$imgui_tarball" ] || { echo "Dear ImGui 1.92 not found: $imgui_tarball" >&2; exit 1; }
mkdir -p "$build"
imgui_dir=$build/imgui-1.92.2b
[ -d "$imgui_dir" ] || tar -xJf "$imgui_tarball" -C "$build"
# The Windows tests (target windows_tests) need GoogleTest's sources.
windows_tests=OFF
[ -f /usr/src/googletest/CMakeLists.txt ] && windows_tests=ON
"${quiet[@]}" cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUARNEL_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS="$windows_tests" -DIMGUI_DIR="$imgui_dir" "${launcher[@]}" >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
"${quiet[@]}" cmake --build "$build" -j"$jobs" --target quarnel quarnel-dev gbrun gbsecret

# --- The package ----------------------------------------------------------------
version=$(sed -n 's/^project(quarnel VERSION \([^ ]*\) .*/\1/p' "$root/CMakeLists.txt")
name=quarnel-$version-windows-x64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"
for exe in quarnel quarnel-dev gbrun gbsecret; do
  $triple-strip -o "$stage/$exe.exe" "$build/$exe.exe"
done
cp "$root/LICENSE" "$stage/LICENSE.txt"
{
  cat "$root/THIRD_PARTY_NOTICES.txt"
  cat "$root/packaging/windows/NOTICES-windows.txt"
} >"$stage/THIRD_PARTY_NOTICES.txt"
mkdir -p "$stage/licenses"
cp "$prefix"/licenses/*.txt "$stage/licenses/"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$stage/licenses/gcc-runtime.txt"
sed -e "s/@VERSION@/$version/g" "$root/packaging/windows/README.txt" >"$stage/README.txt"
# Windows readers expect CRLF line ends in text files.
for f in "$stage"/*.txt "$stage"/licenses/*.txt; do sed -i 's/\r*$/\r/' "$f"; done
rm -f "$build"/quarnel-*-windows-x64.zip  # one package in the folder, for the tests to find
(cd "$build/package" && zip -q -9 -r -X "$build/$name.zip" "$name")
echo "Package: $build/$name.zip ($(stat -c %s "$build/$name.zip") bytes)"
