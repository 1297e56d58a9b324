#!/usr/bin/env bash
# Copies a built player and its notices into a folder of its own:
#   install-player.sh BUILD_DIR DEST_DIR
# Only the executable and the notices are replaced; the saves, save states
# and settings that the player keeps beside itself in DEST_DIR stay as they are.
set -euo pipefail
build=$1
dest=$2
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dest"
# Replace the executable by a rename, so a running copy keeps its old file.
install -m 755 "$build/quarnel" "$dest/.quarnel.new"
mv -f "$dest/.quarnel.new" "$dest/quarnel"
install -m 644 "$src/LICENSE" "$src/THIRD_PARTY_NOTICES.txt" "$dest/"
