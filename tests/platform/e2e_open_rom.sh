#!/usr/bin/env bash
# Opening the game from the window, in real windows on a virtual display:
#   - the release player started with no argument shows the start screen and
#     stays open; a file it does not take, chosen in the Open ROM browser, is
#     refused in the window with the reason, and the player runs on;
#   - in the development build, Ctrl+O's browser goes to a typed folder, lists
#     its files and opens the test program typed there; the next start without
#     arguments offers that file first, and Enter opens it.
# Text is read with tesseract from the inverted picture, made black and white
# (so that text on the green buttons reads too) and enlarged.
#
#   e2e_open_rom.sh QUARNEL QUARNEL_DEV TOGGLE_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick or tesseract is missing.
set -u
release=$1 dev=$2 make_rom=$3 work=$4

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools
command -v tesseract >/dev/null 2>&1 || { echo "skipped: tesseract is not installed"; exit 77; }

rm -rf "$work"
mkdir -p "$work/home/games/more"
write_program "$work/home/games/toggle.gb"
printf 'not a game\n' >"$work/home/games/notes.txt"
cd "$work" || exit 1
# The browser starts in the home folder until a file has been opened.
export HOME=$work/home
program=$work/home/games/toggle.gb

# The whole shot's text, on one line.
read_text() {
  convert "$1" -colorspace Gray -negate -threshold 60% -resize 300% "$1.ocr.png"
  tesseract "$1.ocr.png" - 2>/dev/null | tr '\n' ' '
}

# Waits until a fresh shot of the window reads a text matching the pattern
# (grep -E); fails with what was read last.
wait_for_text() {  # pattern shot what
  local text=
  for _ in $(seq 20); do
    shot "$2"
    text=$(read_text "$2")
    echo "$text" | grep -Eq "$1" && return 0
    sleep 0.3
  done
  fail "$3: the window reads '$text'"
}

# A key held over a few frames: Dear ImGui 1.86 misses a press and release
# that arrive between two frames.
press() {
  xdotool keydown "$1"
  sleep 0.4
  xdotool keyup "$1"
}

# Types into the focused path field (its text is all selected when it takes
# the keys, so the typing replaces it) and presses Enter.
type_path() {
  xdotool type --delay 20 "$1"
  sleep 0.2
  press Return
  sleep 0.5
}

# Waits for the player's log line saying the file was opened.
wait_opened() {  # what
  for _ in $(seq 150); do grep -qxF "Opened $program" player.err && return 0; sleep 0.1; done
  shot not-opened.png
  fail "$1 did not open $program"
}

start_player() {  # executable title
  SDL_AUDIODRIVER=dummy "./$1" >player.out 2>player.err &
  app_pid=$!
  xvfb_wait_window "$2"
}

xvfb_start

# --- The release player, no argument ------------------------------------------------
xvfb_work_dir "$work/release" "$release" quarnel
start_player quarnel "Oracle of Seasons"
wait_for_text "Open ROM" start.png "the start screen does not offer Open ROM"
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the release player without a ROM did not stay open"
echo "ok: the release player without a ROM shows the start screen and stays open"

xdotool key ctrl+o
wait_for_text "Cancel" browser-release.png "Ctrl+O opened no browser"
type_path "$program"
wait_for_text "must be exac.* 1048576 by" refused.png "the refusal is not shown in the window"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the player ended after refusing a file"
quit_player "after a refused file"
echo "ok: a file the release player does not take is refused in the window, and the player runs on"

# --- The development build: the browser, then the next start offers the file ------
xvfb_work_dir "$work/dev" "$dev"
title="Oracle of Seasons (development build)"
start_player quarnel-dev "$title"
wait_for_text "Open ROM" dev-start.png "the start screen does not offer Open ROM"
xdotool key ctrl+o
wait_for_text "Cancel" browser.png "Ctrl+O opened no browser"
type_path "$work/home/games"
wait_for_text "more.*toggle\.gb" folder.png "the typed folder's listing (its folder, then the game)"
type_path "$program"
wait_opened "the browser"
quit_player "after opening a file"
grep -qxF "recent_rom $program" bindings.cfg || fail "the opened file is not remembered: $(grep '^recent_rom' bindings.cfg)"
grep -qxF "last_rom_folder $work/home/games" bindings.cfg || fail "the browser's folder is not remembered"
echo "ok: the browser goes to a typed folder, lists it and opens the program typed there"

start_player quarnel-dev "$title"
wait_for_text "lay toggle\.gb" offered.png "the next start does not offer the last file first"
press Return
wait_opened "Enter on the start screen"
quit_player "after Enter on the start screen"
echo "ok: the next start offers the last file first and Enter opens it"
