#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it with the
# arguments given, e.g.: scripts/play.sh --rom path/to/your/rom.gbc
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target quarnel
exec ./build/quarnel "$@"
