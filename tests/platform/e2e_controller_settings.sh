#!/usr/bin/env bash
# The Controller Settings window of quarnel-dev --game ages on a virtual
# display, over the item-code program with a loaded Ages file that owns Bombs,
# the level-2 sword, Roc's Feather and the Shovel:
#   - the X item chooser lists them by name, sorted, after "None", with
#     "Noble Sword" (the stored X item) selected; choosing its last entry
#     picks the Shovel;
#   - "Rebind" on Start's second key takes the next key pressed (Q);
#   - File > Quit writes both to bindings.cfg.
#
#   e2e_controller_settings.sh QUARNEL_DEV ITEM_PROGRAM_ROM WORK_DIR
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
write_program ages.gb ages --loaded

xvfb_start
echo "1000 700" >window-size.cfg
SDL_AUDIODRIVER=dummy ./quarnel-dev --game ages --rom ages.gb >player.out 2>player.err &
app_pid=$!
xvfb_wait_window "$title"

# Places for the window's first-use position in a 1000 x 700 window.
X_COMBO="400 256" SHOVEL_ROW="300 348" START_KEY_2="602 587"

xdotool key F1
sleep 0.5
click 300 9    # Controller
click 330 30   # Controller Settings
shot controller.png
click $X_COMBO
shot chooser.png
# The fifth row: with "None" alone there would be nothing there to choose.
click $SHOVEL_ROW
shot chosen.png

click $START_KEY_2
shot rebind.png
xdotool keydown q
sleep 0.3
xdotool keyup q
sleep 0.4
shot rebound.png
click 24 9     # File
click 26 198   # Quit
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "File > Quit did not end the player"
app_pid=
grep -qx 'key 7 40 20' bindings.cfg || fail "Start's second key is not Q in bindings.cfg: $(grep '^key 7' bindings.cfg)"
echo "ok: Rebind took Q for Start, and Quit wrote it"
grep -qx 'extra_x_item 21' bindings.cfg || fail "the X item is not the Shovel: $(grep '^extra_x_item' bindings.cfg)"
echo "ok: the chooser's last entry was the Shovel (None, Bombs, Noble Sword, Roc's Feather, Shovel)"
