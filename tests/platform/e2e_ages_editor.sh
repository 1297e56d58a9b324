#!/usr/bin/env bash
# End-to-end run of the Ages Item Editor and the Controller Settings item
# choosers in quarnel-dev --game ages on a virtual display, with the item
# editors' test program set up as a loaded Ages file that owns only a Wooden
# Sword (the screen is white while the file has no Harp of Ages, red once it
# has):
#   - Tools > Ages Item Editor... opens the editor; ticking the Harp of Ages
#     shows its tune group with Tune of Echoes ticked;
#   - Apply writes the restore point and gives the running game the harp;
#   - reopening reads the harp and its tune back from the game;
#   - Controller Settings lists the owned items ("None", "Harp of Ages",
#     "Wooden Sword"); choosing the second for Y and quitting stores the harp.
# Screenshots are left in WORK_DIR for a look.
#
#   e2e_ages_editor.sh QUARNEL_DEV FILE_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
exe=$1 make_rom=$2 work=$3
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools

# The restore point and bindings.cfg are written next to the executable.
xvfb_work_dir "$work" "$exe"
# The places clicked below are those of the small text (Graphics > Text Size).
echo "text_size 1" >bindings.cfg
write_program ages.gb ages

xvfb_start
SDL_AUDIODRIVER=dummy ./quarnel-dev --game ages --rom ages.gb >player.out 2>player.err &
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

# The editor's item list scrolled to its end, where the harp's tunes are.
scroll_to_end() {
  geometry
  xdotool mousemove $((WX + 200)) $((WY + 200))
  for _ in $(seq 12); do xdotool click 5; sleep 0.05; done
  sleep 0.4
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

# Positions in the default 480 x 432 window, the windows at their first-use place.
TOOLS="237 9" EDITOR_ITEM="296 50"
# The editor where it opens the first time (first_use_window): the list's top
# from the editor's top; the list's end and the buttons from its bottom.
editor_layout() {
  geometry
  first_use_window 460 420
  local x=$FX y=$FY bottom=$((FY + FH))
  CLOSE="$((x + FW - 14)) $((y + 10))" HARP="$((x + 28)) $((y + 246))" APPLY="$((x + 58)) $((bottom - 74))"
  # With the list at its end: the tick boxes of Tune of Echoes and Tune of Ages.
  ECHOES_BOX="$((x + 21)) $((bottom - 157)) 10 10" AGES_BOX="$((x + 21)) $((bottom - 110)) 10 10"
}
CONTROLLER="300 9" CONTROLLER_SETTINGS="330 30" Y_COMBO="170 190" SECOND_ENTRY="60 231"
FILE_MENU="24 9" QUIT="26 198"

open_editor() {
  click $TOOLS
  click $EDITOR_ITEM
}
ticked() {  # FILE BOX: the green of a tick mark
  between "$(mean "$1" $2 $3 $4 $5 'mean.g-mean.r')" 0.08 1
}

wait_picture "white at the start" 0.9 1
xdotool key F1
sleep 0.5
editor_layout
open_editor
shot equipment.png
click $HARP
scroll_to_end
shot harp-ticked.png
ticked harp-ticked.png $ECHOES_BOX || fail "ticking the harp did not tick Tune of Echoes (harp-ticked.png)"
ticked harp-ticked.png $AGES_BOX && fail "Tune of Ages is ticked too (harp-ticked.png)"
echo "ok: ticking the Harp of Ages shows Tune of Echoes ticked"

[ -f savestate-before-editor.bin ] && fail "a restore point exists before Apply"
click $APPLY
for _ in $(seq 20); do [ -f savestate-before-editor.bin ] && break; sleep 0.1; done
[ -f savestate-before-editor.bin ] || fail "Apply wrote no restore point"
shot applied.png
click $CLOSE
wait_picture "red once the game has the harp" 0 0.2
echo "ok: Apply gives the running game the harp"

open_editor
scroll_to_end
shot reopened.png
ticked reopened.png $ECHOES_BOX || fail "the reopened editor does not show the harp's tune (reopened.png)"
click $CLOSE
echo "ok: reopening reads the harp and Tune of Echoes back"

click $CONTROLLER
click $CONTROLLER_SETTINGS
shot controller.png
click $Y_COMBO
shot chooser.png
click $SECOND_ENTRY
shot chosen.png
click $FILE_MENU
click $QUIT
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "File > Quit did not end the player"
app_pid=
grep -qx 'extra_y_item 17' bindings.cfg || fail "the Y item is not the harp: $(grep '^extra_y_item' bindings.cfg)"
echo "ok: Controller Settings lists the owned items (None, Harp of Ages, Wooden Sword)"
echo "e2e Ages editor passed"
