#!/usr/bin/env bash
# End-to-end run of the save-state windows in quarnel-dev on a virtual display,
# with a small program whose picture is a grey pattern that each press of A
# (the Z key) turns all black and back:
#   - "Save to slot (F5)" on an empty slot saves at once, and the slot's
#     preview is the game's picture pixel for pixel;
#   - on a used slot it asks "Replace saved slot?" first: Cancel keeps the
#     file, Replace writes it;
#   - "Load slot (F7)" brings the saved picture back;
#   - an empty slot offers no load;
#   - the Autosaves window lists autosaves newest first with their pictures,
#     loads one after its question, and forgets an unanswered question when
#     Escape closes it.
#
#   e2e_save_windows.sh QUARNEL_DEV GBRUN TOGGLE_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
exe=$1 gbrun=$2 make_rom=$3 work=$4
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools

# The player keeps its side files (save states too) next to the executable.
xvfb_work_dir "$work" "$exe"
# The places clicked below are those of the small text (Graphics > Text Size).
echo "text_size 1" >bindings.cfg
write_program toggle.gb

xvfb_start

# The reference: the program's picture once it has drawn its pattern.
"$gbrun" --quiet --frames 60 --ppm reference.ppm toggle.gb >/dev/null || fail "gbrun could not render the reference"

# A wide window, so the game picture shows beside the save windows: with the
# menu bar (19 px) the picture is 645 x 581 at x 177.
echo "1000 600" >window-size.cfg
SDL_AUDIODRIVER=dummy ./quarnel-dev --rom toggle.gb >player.out 2>player.err &
app_pid=$!
xvfb_wait_window "$title"

# Mean brightness (0..1) of a region (x y w h) of a shot.
brightness() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# How much greener than red a region is on average (a green button: > 0.1).
greenness() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:mean.g-mean.r]' info:
}

# Pixels of a 160 x 144 region at (x y) of a shot that differ from the reference.
picture_diff() {
  convert "$1" -crop "160x144+$2+$3" +repage "$1.preview.png"
  compare -metric AE -fuzz 3% reference.ppm "$1.preview.png" null: 2>&1 | cut -d' ' -f1
}

between() {  # value low high
  awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'
}

# A at the keyboard's Z, held long enough for a frame to see it.
press_a() {
  xdotool keydown z
  sleep 0.25
  xdotool keyup z
  sleep 0.4
}

saved_lines() { grep -c '^\[STATE\] Saved slot 1\.$' player.err; }

# The game picture's left edge, beside the windows: the pattern (about 0.5),
# black (0) or black under a modal question's dimming (about 0.28).
STRIP="180 40 60 400"

# Waits until the strip's brightness is within [$2, $3]; $1 names the state.
wait_strip() {
  local b=
  for _ in $(seq 20); do
    shot strip.png
    b=$(brightness strip.png $STRIP)
    between "$b" "$2" "$3" && return 0
    sleep 0.25
  done
  fail "the game picture is not $1 (brightness $b)"
}

wait_strip "the pattern" 0.4 0.6

# --- Save States window ------------------------------------------------------------
# Positions inside it, for its first-use place in a 1000 x 600 window.
SAVE_BUTTON="358 398" LOAD_BUTTON="484 398" LOAD_AREA="430 390 110 16"
REPLACE="432 317" CANCEL="495 317" SLOT_2="396 156" PREVIEW="293 241"

xdotool key F1
sleep 0.5
click 24 9    # File
click 50 88   # Save Slots...
shot states-empty.png
between "$(brightness states-empty.png $PREVIEW 160 144)" 0 0.2 ||
  fail "an empty slot shows a picture (states-empty.png)"
between "$(greenness states-empty.png $LOAD_AREA)" -1 0.05 || fail "an empty slot offers a load (states-empty.png)"
echo "ok: File > Save Slots... shows slot 1 empty, without picture or load"

click $SAVE_BUTTON
for _ in $(seq 20); do [ -f savestate-slot01.bin ] && break; sleep 0.1; done
[ -f savestate-slot01.bin ] || fail "saving to the empty slot wrote no file"
[ "$(saved_lines)" = 1 ] || fail "expected one save, the log shows $(saved_lines)"
cp savestate-slot01.bin pattern.bin
sleep 0.3
shot states-saved.png
diff=$(picture_diff states-saved.png $PREVIEW)
[ -n "$diff" ] && [ "$diff" -le 0 ] || fail "the slot preview differs from the game picture in $diff pixels"
between "$(greenness states-saved.png $LOAD_AREA)" 0.1 1 || fail "a saved slot offers no load (states-saved.png)"
echo "ok: saving to an empty slot asks nothing; its preview is the game picture"

press_a
wait_strip "black after pressing A" 0 0.05
click $SAVE_BUTTON
wait_strip "dimmed under the replace question" 0.2 0.36
shot states-question.png
[ "$(saved_lines)" = 1 ] && cmp -s pattern.bin savestate-slot01.bin || fail "saving to a used slot did not wait for the question"
click $CANCEL
wait_strip "black again once the question is cancelled" 0 0.05
[ "$(saved_lines)" = 1 ] && cmp -s pattern.bin savestate-slot01.bin || fail "Cancel saved anyway"
echo "ok: saving to a used slot asks 'Replace saved slot?'; Cancel keeps the file"

click $LOAD_BUTTON
wait_strip "the pattern after loading" 0.4 0.6
grep -qx '\[STATE\] Loaded slot 1\.' player.err || fail "no load in the log"
echo "ok: Load slot brings the saved picture back"

sleep 1.1  # a later save time than the first save
press_a
wait_strip "black after pressing A" 0 0.05
click $SAVE_BUTTON
click $REPLACE
for _ in $(seq 20); do [ "$(saved_lines)" = 2 ] && break; sleep 0.1; done
[ "$(saved_lines)" = 2 ] || fail "Replace did not save"
cmp -s pattern.bin savestate-slot01.bin && fail "Replace left the old file"
cp savestate-slot01.bin black.bin
sleep 0.3
shot states-replaced.png
between "$(brightness states-replaced.png $PREVIEW 160 144)" 0 0.02 || fail "the preview was not replaced (states-replaced.png)"
echo "ok: Replace saves, and the preview follows"

click $SLOT_2
sleep 0.3
shot states-slot2.png
between "$(greenness states-slot2.png $LOAD_AREA)" -1 0.05 || fail "empty slot 2 offers a load (states-slot2.png)"
between "$(brightness states-slot2.png $PREVIEW 160 144)" 0 0.2 || fail "empty slot 2 shows a picture"
echo "ok: choosing an empty slot shows no picture and no load"

# --- Autosaves window ----------------------------------------------------------------
# Two autosaves: the pattern (older) and black (newer).
cp pattern.bin autosave-01.bin
cp black.bin autosave-02.bin
RANK_1_THUMB="258 141 128 115" RANK_2_THUMB="258 264 128 115"
RANK_1_LOAD="422 184" RANK_2_LOAD="422 307"

click 24 9    # File
click 50 71   # Autosaves...
shot autosaves.png
between "$(brightness autosaves.png $RANK_1_THUMB)" 0 0.02 || fail "rank 1 is not the newest autosave (autosaves.png)"
between "$(brightness autosaves.png $RANK_2_THUMB)" 0.4 0.6 || fail "rank 2 is not the older autosave (autosaves.png)"
echo "ok: File > Autosaves... lists the newest autosave first, with pictures"

click $RANK_2_LOAD
wait_strip "dimmed under the load question" 0.2 0.36
shot autosaves-question.png
grep -q 'Loaded autosave' player.err && fail "Load... loaded before the question was answered"
click 340 317  # Load
wait_strip "the pattern after loading the autosave" 0.4 0.6
grep -qx '\[STATE\] Loaded autosave\.' player.err || fail "no autosave load in the log"
echo "ok: loading an autosave asks first, then brings its picture back"

# An unanswered question goes away with the window.
press_a
wait_strip "black after pressing A" 0 0.05
click $RANK_1_LOAD
wait_strip "dimmed under the load question" 0.2 0.36
xdotool key Escape
sleep 0.4
click 24 9    # File
click 50 71   # Autosaves...
wait_strip "undimmed: no question after reopening" 0 0.05
[ "$(grep -c 'Loaded autosave' player.err)" = 1 ] || fail "closing the window loaded the autosave"
shot autosaves-reopened.png
echo "ok: closing the Autosaves window forgets an unanswered load"

quit_player
echo "e2e save windows passed"
