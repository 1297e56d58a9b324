#!/usr/bin/env bash
# An installed player keeps its files in the per-user data folder, never
# under its read-only prefix: run from a `cmake --install` tree whose files
# are read-only, in a real window under Xvfb, with a fresh HOME, it writes
# the game's battery save, a save state (F5), "bindings.cfg" and
# "window-size.cfg" into $HOME/.local/share/quarnel (mode
# 0700), says so in its start-up log, and names the saves it finds but does
# not use beside itself. With XDG_DATA_HOME set, the files go there instead.
#
# The release player accepts only the game, so the development build stands
# in beside it in the installed bin folder: the folder rule is the same code.
#
#   e2e_installed_player.sh BUILD_DIR QUARNEL_DEV BATTERY_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
build=$(cd "$1" && pwd) dev=$(realpath "$2") make_rom=$(realpath "$3") work=$4
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")/../platform" && pwd)/xvfb_session.sh"
xvfb_require_tools

[ -d "$work" ] && chmod -R u+w "$work"
rm -rf "$work"
mkdir -p "$work/home" "$work/cwd"
work=$(cd "$work" && pwd)
cd "$work" || exit 1
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
bin=$work/root/usr/bin
cp "$dev" "$bin/quarnel-dev"
printf 'old' >"$bin/LEFTOVER.sav"
"$make_rom" "$work/battery.gb" || fail "could not write the test program"
chmod -R a-w "$work/root"
touch "$work/started"

export HOME=$work/home
unset XDG_DATA_HOME
data=$HOME/.local/share/quarnel

xvfb_start
(cd "$work/cwd" && SDL_AUDIODRIVER=dummy exec "$bin/quarnel-dev" --rom "$work/battery.gb" >"$work/player.out" 2>"$work/player.err") &
app_pid=$!
xvfb_wait_window "$title"

grep -qxF "[SDL] Saves and settings: $data/ (per-user folder: the executable is installed in a bin folder)" \
  "$work/player.err" || fail "the start-up log does not name the per-user folder"
grep -qF "[SDL] $bin/ also holds saves (LEFTOVER.sav) that are not used now; copy them into $data/" \
  "$work/player.err" || fail "the start-up log does not name the saves left beside the executable"
echo "ok: the start-up log names the per-user folder and the saves left beside the executable"

xdotool key F5
for _ in $(seq 50); do grep -qx '\[STATE\] Saved slot 1\.' "$work/player.err" && break; sleep 0.1; done
grep -qx '\[STATE\] Saved slot 1\.' "$work/player.err" || fail "F5 saved nothing"

# Opening the menu the first time writes the settings (the first-start hint
# is not shown again); a quit request writes the window size, and the
# battery save once more on the way out.
xdotool key F1
for _ in $(seq 50); do [ -s "$data/bindings.cfg" ] && break; sleep 0.1; done
quit_player

for file in BATTERYTEST.sav savestate-slot01.bin bindings.cfg window-size.cfg; do
  [ -s "$data/$file" ] || fail "$file is not in $data"
done
[ "$(od -An -tu1 -N1 "$data/BATTERYTEST.sav" | tr -d ' ')" = 1 ] || fail "the battery save does not hold the game's byte"
[ "$(stat -c %s "$data/BATTERYTEST.sav")" = 8192 ] || fail "the battery save is not the cartridge's 8 KiB"
for dir in "$HOME/.local" "$HOME/.local/share" "$data"; do
  [ "$(stat -c %a "$dir")" = 700 ] || fail "$dir was created with mode $(stat -c %a "$dir"), not 700"
done
written=$(find "$work/root" "$work/cwd" -newer "$work/started" ! -type d)
[ -z "$written" ] || fail "files were written outside the per-user folder: $written"
echo "ok: the battery save, a save state, bindings.cfg and window-size.cfg are in the per-user folder (mode 700)"

# The next run finds them: the game's byte goes on counting from the save.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 \
  "$bin/quarnel-dev" --rom "$work/battery.gb" >"$work/player2.out" 2>"$work/player2.err"
grep -qx "\[MENU\] Settings loaded from ${data}/bindings.cfg" "$work/player2.err" ||
  fail "the second run did not read its settings from the per-user folder"
[ "$(od -An -tu1 -N1 "$data/BATTERYTEST.sav" | tr -d ' ')" = 2 ] || fail "the second run did not load the battery save"
echo "ok: the next run loads them from there"

# XDG_DATA_HOME moves the per-user folder.
XDG_DATA_HOME=$work/xdg SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 \
  "$bin/quarnel-dev" --rom "$work/battery.gb" >"$work/player3.out" 2>"$work/player3.err"
[ -s "$work/xdg/quarnel/BATTERYTEST.sav" ] || fail "with XDG_DATA_HOME set, the battery save is not in \$XDG_DATA_HOME/quarnel"
echo "ok: XDG_DATA_HOME moves the per-user folder"
chmod -R u+w "$work/root"
echo "e2e installed player passed"
