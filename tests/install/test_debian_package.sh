#!/usr/bin/env bash
# The Debian package from a built tree (`cpack -G DEB`): named quarnel, with
# its dependencies computed from the binaries, holding exactly what
# `cmake --install --strip` puts under /usr, byte for byte and mode for mode.
#
#   test_debian_package.sh BUILD_DIR WORK_DIR
#
# Exit 77 (skipped) when cpack or dpkg-shlibdeps (Debian dpkg-dev) is missing.
set -euo pipefail
build=$(cd "$1" && pwd) work=$2
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$work/package/quarnel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/package")"

dpkg-deb --info "$deb" >"$work/info.txt"
[ "$(dpkg-deb --field "$deb" Package)" = quarnel ] || fail "the package is not named quarnel"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package version is not $version"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libzstd1 libsamplerate0; do
  [[ ", $depends" == *", $library (>= "* ]] || fail "Depends lacks $library: $depends"
done
echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"

# Every file and folder of the package is the installed tree's.
dpkg-deb --extract "$deb" "$work/extracted"
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr --strip >/dev/null
diff -r "$work/installed" "$work/extracted" || fail "the package's files differ from the installed tree"
modes() { (cd "$1" && find . -printf '%M %P\n' | sort -k2); }
diff <(modes "$work/installed") <(modes "$work/extracted") || fail "the package's file modes differ from the installed tree"
[ "$(cd "$work/extracted" && ls)" = usr ] || fail "the package installs outside /usr"
echo "ok: the package holds the installed tree ($(cd "$work/extracted" && find . ! -type d | wc -l) files)"
