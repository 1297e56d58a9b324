#!/usr/bin/env bash
# End-to-end run of the Linked Game and Debug windows in quarnel-dev on a
# virtual display, with `--game seasons` and a small program that holds the
# Seasons new-game secret screen's state in memory and shows the entry line's
# glyphs (video RAM bank 1 from 0x8C00) between two black bars:
#   - Tools > Linked Game... opens the window;
#   - a secret generated for Ages is refused by the Seasons fill: the entry
#     line stays blank;
#   - with the target set to Seasons, Generate, Check and Fill type the
#     secret's glyphs into the entry line, which the picture then shows;
#   - F2 shows the Debug window with its registers and memory rows.
#
#   e2e_linked_window.sh QUARNEL_DEV ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
exe=$1 make_rom=$2 work=$3
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools

xvfb_work_dir "$work" "$exe"
# The places clicked below are those of the small text (Graphics > Text Size).
echo "text_size 1" >bindings.cfg
write_program linked.gb

xvfb_start

# A wide window: with the menu bar the picture is 645 x 581 at x 177, and the
# entry line's first character shows left of the Linked Game window.
echo "1000 600" >window-size.cfg
SDL_AUDIODRIVER=dummy ./quarnel-dev --game seasons --rom linked.gb >player.out 2>player.err &
app_pid=$!
xvfb_wait_window "$title"

brightness() {  # shot x y w h: mean brightness 0..1
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:mean]' info:
}
greenness() {  # shot x y w h: how much greener than red (a title bar: > 0.1)
  convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:mean.g-mean.r]' info:
}
between() {  # value low high
  awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'
}

# The entry line's first character, left of the Linked Game window: white
# while the line is empty, the glyph's pattern once filled.
ENTRY="180 152 45 56"
# Places in the Linked Game window at its first-use place.
LINKED_TITLE="240 30 300 12" TARGET="400 150" TARGET_SEASONS="300 191"
GENERATE="302 305" CHECK="292 444" FILL="340 467"

xdotool key F1
sleep 0.5
shot start.png
between "$(brightness start.png $ENTRY)" 0.95 1 || fail "the entry line is not blank at the start (start.png)"

click 237 9   # Tools
click 265 33  # Linked Game...
shot linked.png
between "$(greenness linked.png $LINKED_TITLE)" 0.1 1 || fail "Tools > Linked Game... shows no window (linked.png)"
echo "ok: Tools > Linked Game... opens the window"

click $GENERATE  # the target is Ages at first
click $FILL
shot refused.png
between "$(brightness refused.png $ENTRY)" 0.95 1 || fail "a secret for Ages was typed into the Seasons screen (refused.png)"
echo "ok: the Seasons fill refuses a secret for Ages and types nothing"

click $TARGET
click $TARGET_SEASONS
click $GENERATE
click $CHECK
shot checked.png
click $FILL
# The game is paused while the window is open; it draws the typed glyphs
# once Escape has closed the window.
xdotool key Escape
sleep 0.5
filled=
for _ in $(seq 20); do
  shot filled.png
  b=$(brightness filled.png $ENTRY)
  between "$b" 0 0.9 && { filled=1; break; }
  sleep 0.25
done
[ -n "$filled" ] || fail "the fill left the entry line blank (filled.png, brightness $b)"
echo "ok: Generate, Check and Fill type the secret's glyphs into the entry line"

xdotool key Escape
sleep 0.5
xdotool key F2
sleep 0.8
shot debug.png
between "$(greenness debug.png 335 62 300 12)" 0.1 1 || fail "F2 shows no Debug window (debug.png)"
click 420 390  # Memory Inspector
shot debug-memory.png
echo "ok: F2 shows the Debug window"

quit_player
echo "e2e linked window passed"
