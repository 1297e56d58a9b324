#!/usr/bin/env bash
# Installs what is missing, builds the player, installs it into player/ and
# starts it from there with the arguments given, e.g.:
#   scripts/play.sh --rom path/to/your/rom.gbc
# The game's battery saves, save states and settings live beside the
# executable, so in player/, which no build step touches: deleting build/
# never deletes them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quarnel
./scripts/install-player.sh build player
exec ./player/quarnel "$@"
