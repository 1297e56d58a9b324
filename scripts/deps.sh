#!/usr/bin/env bash
# Installs the Debian packages that are missing (with sudo when not root):
#   deps.sh        what building and playing needs
#   deps.sh test   that, plus what the tests need
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libimgui-dev libzstd-dev libpng-dev libsamplerate0-dev
          fonts-dejavu-core)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev clang libclang-rt-14-dev xvfb xdotool imagemagick sox python3 openbox x11-utils
            tesseract-ocr tesseract-ocr-eng)
  # The installed tree and the Debian package: their validators, man, dpkg-shlibdeps.
  packages+=(desktop-file-utils appstream man-db dpkg-dev)
  # CPack's Debian generator runs `file` on what it packs; the overlay tests read
  # text with tesseract (English data); the Dear ImGui 1.92 tarball is xz.
  packages+=(file tesseract-ocr tesseract-ocr-eng xz-utils)
  # Repeated runs compile only what changed.
  packages+=(ccache)
fi
# The Windows package: the MinGW-w64 cross compiler, and Wine to run what it builds.
[ "${1:-}" = test ] && packages+=(g++-mingw-w64-x86-64-posix wine64 zip unzip)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
