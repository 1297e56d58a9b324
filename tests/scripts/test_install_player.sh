#!/usr/bin/env bash
# The player's install folder keeps the user's saves across a rebuild: a
# fresh build installed over it replaces only the executable and the notices.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/build"
printf 'first build\n' > "$work/build/quarnel"
"$repo/scripts/install-player.sh" "$work/build" "$work/player"
[ -x "$work/player/quarnel" ] || fail "the executable was not installed"
[ -f "$work/player/LICENSE" ] && [ -f "$work/player/THIRD_PARTY_NOTICES.txt" ] || fail "the notices were not installed"

printf 'battery' > "$work/player/ORACLE.sav"
printf 'state' > "$work/player/savestate-slot01.bin"
printf 'old' > "$work/player/savestate-slot01.bin.bak"
printf 'volume 80\n' > "$work/player/bindings.cfg"

rm -rf "$work/build"
mkdir "$work/build"
printf 'second build\n' > "$work/build/quarnel"
"$repo/scripts/install-player.sh" "$work/build" "$work/player"

[ "$(cat "$work/player/quarnel")" = "second build" ] || fail "the executable was not replaced"
[ "$(cat "$work/player/ORACLE.sav")" = battery ] || fail "battery RAM changed"
[ "$(cat "$work/player/savestate-slot01.bin")" = state ] || fail "a save state changed"
[ "$(cat "$work/player/savestate-slot01.bin.bak")" = old ] || fail "a backup changed"
[ "$(cat "$work/player/bindings.cfg")" = "volume 80" ] || fail "the settings changed"
[ ! -e "$work/player/.quarnel.new" ] || fail "a temporary file was left behind"
grep -qx '/player/' "$repo/.gitignore" || fail "player/ is not ignored by git"
echo "install folder keeps the saves: ok"
