#!/usr/bin/env bash
# The extra-button indicators in a real window on a virtual display: the item
# code program with a loaded Seasons file, a virtual controller, and four
# boxes X Y L R at the picture's bottom right; green while an owned item's
# button is held, amber while held with the item not owned or the window
# unfocused, dark grey otherwise.
#
#   e2e_extra_indicators.sh DRIVER ITEM_PROGRAM_ROM WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
driver=$1 make_rom=$2 work=$3

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools

xvfb_work_dir "$work" "$driver" driver
write_program items.gb seasons --loaded

xvfb_start
SDL_AUDIODRIVER=dummy ./driver items.gb "$work" >player.out 2>player.err &
app_pid=$!
xvfb_wait_window "Extra indicators"

# The colour of a box: mean red, green and blue (0..255) of a 3 x 3 patch at
# its left inside edge, clear of the border, the rounded corners and the label.
box_rgb() {  # shot i
  local x=$((BOX_X + 30 * $2 + 3)) y=$((BOX_Y + 11))
  convert "$1" -crop "3x3+$x+$y" +repage -format '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]' info:
}

near() {  # "r g b" "r g b": each channel within 12
  local a=($1) b=($2) i d
  for i in 0 1 2; do
    d=$((a[i] - b[i]))
    [ ${d#-} -le 12 ] || return 1
  done
}

# Alpha 245 and 225 over the picture (its colour 0, near white): the mix.
GREEN="37 164 92" AMBER="197 130 29" GREY="78 82 86"

expect_boxes() {  # shot phase colour colour colour colour
  local shot=$1 phase=$2; shift 2
  local i=0 want got
  for want in "$@"; do
    got=$(box_rgb "$shot" $i)
    near "$got" "${!want}" || fail "phase $phase: box $i is ($got), expected $want (${!want}) in $shot"
    i=$((i + 1))
  done
}

take_phase() {  # n
  for _ in $(seq 300); do [ -f "phase-$1" ] && break; sleep 0.1; done
  [ -f "phase-$1" ] || fail "the driver did not reach phase $1"
  sleep 0.3
  shot "indicators-$1.png"
  touch "shot-$1"
}

geometry
# The picture fills the 480 x 432 window (scale 3, no menu bar): box i has
# its top-left corner at (480 - 120 + 30 i, 432 - 30).
[ "$WW" = 480 ] && [ "$WH" = 432 ] || fail "unexpected window size ${WW}x${WH}"
BOX_X=360 BOX_Y=402

take_phase 1
expect_boxes indicators-1.png 1 GREEN GREY AMBER GREY
echo "ok: X held with an owned item is green, L held with an item not owned is amber, Y and R grey"
take_phase 2
expect_boxes indicators-2.png 2 AMBER AMBER GREY GREY
echo "ok: with the window unfocused, held buttons are amber"
take_phase 3
expect_boxes indicators-3.png 3 GREY GREY GREY GREY
echo "ok: released, all boxes are grey"

wait "$app_pid" || fail "the driver failed"
app_pid=
grep -q '^sword slot: 1 5 04$' player.out || fail "the X press did not start the sword ($(cat player.out))"
echo "ok: the X press started the sword with its virtual button"
