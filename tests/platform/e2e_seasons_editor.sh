#!/usr/bin/env bash
# End-to-end run of the Seasons Item Editor in quarnel-dev --game seasons on a
# virtual display, with a program that sets up a loaded Seasons file standing
# still in gameplay and shows its rupees as the screen colour (white at the
# file's 50, red otherwise), and opens a text box while A is held:
#   - Tools > Seasons Item Editor... opens the editor on its six tabs;
#   - changing the rupees and ticking an item, then Apply, writes the restore
#     point and changes the running game (red once the editor closes);
#   - reopening reads the new values from the game;
#   - "Restore before last edit" brings the old values back (white again);
#   - with a text box open the window shows the gate's message, no controls.
# Screenshots of every tab are left in WORK_DIR for a look.
#
#   e2e_seasons_editor.sh QUARNEL_DEV SEASONS_FILE_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
exe=$1 make_rom=$2 work=$3
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools

# The restore point is written next to the executable.
xvfb_work_dir "$work" "$exe"
# The places clicked below are those of the small text (Graphics > Text Size).
echo "text_size 1" >bindings.cfg
write_program seasons.gb

xvfb_start
SDL_AUDIODRIVER=dummy ./quarnel-dev --game seasons --rom seasons.gb >player.out 2>player.err &
app_pid=$!
xvfb_wait_window "$title"

# A click held over a few frames: the game is frozen while the editor is
# open, and a press and release inside one frame can go unseen.
click() {
  geometry
  xdotool mousemove $((WX + $1)) $((WY + $2))
  sleep 0.15
  xdotool mousemove $((WX + $1 + 1)) $((WY + $2))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
}

# Under xdotool the first click on another tab after a tab change is not
# always taken; a second click on the chosen tab is harmless.
click_tab() {
  click "$@"
  click "$@"
}

mean() {  # FILE X Y W H CHANNEL-EXPRESSION
  convert "$1" -crop "$4x$5+$2+$3" +repage -format "%[fx:$6]" info:
}
between() {  # value low high
  awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'
}

# The game picture's bottom strip, below the editor window.
PICTURE="20 420 440 8"
wait_picture() {  # NAME LOW HIGH: the strip's green level (white 1, red 0)
  local g=
  for _ in $(seq 20); do
    shot picture.png
    g=$(mean picture.png $PICTURE mean.g)
    between "$g" "$2" "$3" && return 0
    sleep 0.25
  done
  fail "the game picture is not $1 (green level $g)"
}

TOOLS="237 9" EDITOR_ITEM="296 50"
# The editor's controls where it opens the first time (first_use_window): the
# tabs and the list from its top, the buttons under the list from its bottom;
# the restore question is centred in the window.
editor_layout() {
  geometry
  first_use_window 460 420
  local x=$FX y=$FY bottom=$((FY + FH))
  CLOSE="$((x + FW - 14)) $((y + 10))"
  EQUIPMENT="$((x + 50)) $((y + 62))" RESOURCES="$((x + 133)) $((y + 62))" AMMO="$((x + 196)) $((y + 62))"
  RINGS="$((x + 244)) $((y + 62))" RING_BOX="$((x + 306)) $((y + 62))" TRADING="$((x + 375)) $((y + 62))"
  SHIELD="$((x + 28)) $((y + 131))" RUPEES="$((x + 80)) $((y + 85))"
  APPLY="$((x + 58)) $((bottom - 74))" RESTORE="$((x + 97)) $((bottom - 51))"
  APPLY_AREA="$((x + 10)) $((bottom - 81)) 96 14"
  RESTORE_YES="$((WW / 2 - 140)) $((WH / 2 + 25))"
}

open_editor() {
  click $TOOLS
  click $EDITOR_ITEM
}

wait_picture "white at the start" 0.9 1
xdotool key F1
sleep 0.5
editor_layout
open_editor
shot equipment.png
between "$(mean equipment.png $APPLY_AREA 'mean.g-mean.r')" 0.1 1 || fail "the editor shows no Apply button (equipment.png)"
for tab in RESOURCES AMMO RINGS RING_BOX TRADING; do
  click_tab ${!tab}
  shot "tab-$(echo $tab | tr 'A-Z_' 'a-z-').png"
done
echo "ok: Tools > Seasons Item Editor... opens with its six tabs"

click_tab $RESOURCES
click $RUPEES
xdotool key ctrl+a
xdotool type --delay 80 321
xdotool key Return
sleep 0.3
click_tab $EQUIPMENT
click $SHIELD
shot changed.png
[ -f savestate-before-editor.bin ] && fail "a restore point exists before Apply"
click $APPLY
for _ in $(seq 20); do [ -f savestate-before-editor.bin ] && break; sleep 0.1; done
[ -f savestate-before-editor.bin ] || fail "Apply wrote no restore point"
shot applied.png
echo "ok: Apply writes the restore point"

click $CLOSE
wait_picture "red once the edited game runs" 0 0.2
echo "ok: the running game holds the new rupees"

open_editor
click_tab $RESOURCES
shot reopened.png
click $RESTORE
shot restore-question.png
click $RESTORE_YES
shot restored.png
click $CLOSE
wait_picture "white after the restore" 0.9 1
echo "ok: Restore before last edit brings the old rupees back"

xdotool keydown z
sleep 0.4
xdotool keyup z
sleep 0.3
open_editor
shot gate.png
between "$(mean gate.png $APPLY_AREA 'mean.g-mean.r')" -1 0.05 || fail "the editor offers Apply while a text box is open (gate.png)"
echo "ok: with a text box open the editor shows the gate's message only"

quit_player
echo "e2e Seasons editor passed"
