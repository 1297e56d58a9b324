#!/usr/bin/env bash
# What quarnel-dev draws over the game picture, in a real window on a virtual
# display, at the default window scale with the automatic text size:
#   - at a first start (no bindings.cfg) a message says how to open the menu;
#     F1 takes it away and bindings.cfg remembers that the menu was opened;
#   - a message ("Saved slot 1.") lies beneath an open menu: the menu's pixels
#     are the same with and without it, and the menu opens on the first click;
#   - while F4 is held a box says "Fast-forward" with the speed, while F3 is
#     held one says "Rewind", and Show FPS shows the frame rate over the
#     picture while the bar is hidden; none of it is in an F12 screenshot.
# Text is read with tesseract from the inverted, enlarged picture.
#
#   e2e_overlays.sh QUARNEL_DEV TOGGLE_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick or tesseract is missing.
set -u
exe=$1 make_rom=$2 work=$3
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools
command -v tesseract >/dev/null 2>&1 || { echo "skipped: tesseract is not installed"; exit 77; }

xvfb_work_dir "$work" "$exe"
write_program toggle.gb
xvfb_start

start_player() {
  SDL_AUDIODRIVER=dummy ./quarnel-dev --rom toggle.gb >player.out 2>player.err &
  app_pid=$!
  xvfb_wait_window "$title"
}

# The text in a region (x y w h) of a shot, on one line.
read_text() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -negate -resize 300% "$1.ocr.png"
  tesseract "$1.ocr.png" - 2>/dev/null | tr '\n' ' '
}

# Waits until the region (x y w h) of a fresh shot reads a text matching the
# pattern (grep -E); prints what was read last.
wait_for_text() {  # pattern shot x y w h
  local text=
  for _ in $(seq 20); do
    shot "$2"
    text=$(read_text "$2" "$3" "$4" "$5" "$6")
    if echo "$text" | grep -Eq "$1"; then
      echo "$text"
      return 0
    fi
    sleep 0.3
  done
  echo "$text"
  return 1
}

press() {  # key: down long enough for the game to see it
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.3
}

# --- First start: the hint about F1 ------------------------------------------------
start_player
geometry
[ "$WW" = 480 ] && [ "$WH" = 432 ] || fail "window is ${WW}x${WH}, expected 480x432 at scale 3"
# A black picture (the program's A button) under white text reads best.
press z
text=$(wait_for_text 'F1.*menu' hint.png 0 0 480 60) || fail "no hint about F1 at the first start (read: $text)"
echo "ok: a first start says how to open the menu ($text)"

xdotool key F1
sleep 0.8
geometry
bar_h=$((WH - 432))
[ "$bar_h" -ge 19 ] && [ "$bar_h" -le 40 ] || fail "F1 made the window ${WW}x${WH}"
shot no-hint.png
text=$(read_text no-hint.png 0 "$bar_h" 480 60)
echo "$text" | grep -q 'F1' && fail "the hint stays after F1 (read: $text)"
grep -qx 'menu_opened 1' bindings.cfg || fail "bindings.cfg does not remember the opened menu"
echo "ok: F1 takes the hint away and bindings.cfg remembers it (bar ${bar_h} px)"

# --- A message beneath an open menu ---------------------------------------------------
# One click on File, then shots until its menu shows (a busy machine may take
# a few frames): fails when the first click did not open it.
MENU_REGION="200x80+0+$((bar_h + 2))"
open_file_menu() {  # shot
  local filled=
  click 20 $((bar_h / 2))
  for _ in $(seq 20); do
    shot "$1"
    # The menu's background grey fills most of the region (the picture is black).
    filled=$(convert "$1" -crop "$MENU_REGION" +repage -fill white -opaque 'rgb(20,20,20)' \
      -fill black +opaque white -colorspace Gray -format '%[fx:mean]' info:)
    awk -v m="$filled" 'BEGIN { exit !(m > 0.3) }' && return 0
    sleep 0.2
  done
  fail "the File menu did not open on the first click ($1)"
}
xdotool key F5
sleep 0.3
open_file_menu menu-with-message.png
grep -q 'Saved slot 1' player.err || fail "F5 did not save"
# Held for a while: a press and release within one frame of a busy machine
# would pass Dear ImGui 1.86 by.
press Escape
# The message lasts three seconds; then the same menu again.
sleep 3.5
open_file_menu menu-alone.png
press Escape
convert menu-with-message.png -crop "$MENU_REGION" +repage menu-with-message.crop.png
convert menu-alone.png -crop "$MENU_REGION" +repage menu-alone.crop.png
diff=$(compare -metric AE -fuzz 2% menu-with-message.crop.png menu-alone.crop.png null: 2>&1 | cut -d' ' -f1)
[ "$diff" = 0 ] || fail "the message shows through the open menu ($diff pixels differ)"
echo "ok: the File menu opens on the first click and the message lies beneath it"

# --- Hotkey indicators and the frame rate, not in screenshots ------------------------
xdotool key F1  # bar hidden
sleep 0.5
xdotool keydown F4
text=$(wait_for_text 'Fast-forward [0-9]+%' fast.png 240 0 240 60) || {
  xdotool keyup F4
  fail "no fast-forward indicator while F4 is held (read: $text)"
}
xdotool key F12
sleep 0.5
xdotool keyup F4
echo "ok: holding F4 shows '$text'"
[ -f screenshot-0001.png ] || fail "F12 wrote no screenshot"
peak=$(convert screenshot-0001.png -colorspace Gray -format '%[fx:maxima]' info:)
awk -v p="$peak" 'BEGIN { exit !(p < 0.05) }' || fail "the screenshot holds more than the black picture (peak $peak)"
echo "ok: the screenshot holds only the game's picture"

xdotool keydown F3
text=$(wait_for_text 'Rewind' rewind.png 240 0 240 60) || {
  xdotool keyup F3
  fail "no rewind indicator while F3 is held (read: $text)"
}
xdotool keyup F3
echo "ok: holding F3 shows '$text'"
quit_player

printf 'show_fps 1\n' >>bindings.cfg
start_player
press z
text=$(wait_for_text '[0-9]+\.[0-9] *FPS' fps.png 240 0 240 60) || fail "no frame rate over the picture (read: $text)"
echo "ok: Show FPS shows the frame rate over the picture while the bar is hidden ($text)"
shot no-hint-again.png
text=$(read_text no-hint-again.png 0 0 240 60)
echo "$text" | grep -q 'F1' && fail "the hint came back after the menu was opened (read: $text)"
quit_player
echo "e2e overlays passed"
