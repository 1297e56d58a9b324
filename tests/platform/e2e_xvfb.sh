#!/usr/bin/env bash
# End-to-end run of quarnel-dev in a real X window on a virtual display:
# the game picture matches the core's own frame pixel for pixel, F1 shows the
# menu bar, F11 enters and leaves fullscreen, File > Quit writes
# window-size.cfg and bindings.cfg, and the next start restores the size.
#
#   e2e_xvfb.sh QUARNEL_DEV GBRUN TESTROMS_DIR WORK_DIR [start-up]
#
# With "start-up" it stops after the picture, F1 and F11 checks (no mouse):
# the check run on a build against another Dear ImGui release.
#
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick or the test ROM is missing.
set -u
exe=$1 gbrun=$2 roms=$3 work=$4 only=${5:-}
rom=$roms/blargg/cpu_instrs/individual/01-special.gb
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools
if [ ! -f "$rom" ]; then
  echo "skipped: test ROM not found: $rom"
  exit 77
fi

# The player keeps its side files next to the executable: give it a folder.
xvfb_work_dir "$work" "$exe"
# The places clicked below are those of the small text (Graphics > Text Size).
echo "text_size 1" >bindings.cfg

xvfb_start

# The reference: the core's own picture once the test program has finished.
"$gbrun" --quiet --frames 600 --ppm reference.ppm "$rom" >/dev/null || fail "gbrun could not render the reference"

start_player() {
  SDL_AUDIODRIVER=dummy ./quarnel-dev --rom "$rom" >player.out 2>player.err &
  app_pid=$!
  xvfb_wait_window "$title"
}

# Differing pixels between the picture area (x y w h of a shot) sampled down
# to 160 x 144 and the reference frame.
picture_diff() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -sample 160x144! "$1.picture.png"
  compare -metric AE -fuzz 3% reference.ppm "$1.picture.png" null: 2>&1 | cut -d' ' -f1
}

# Waits until the window's picture area (x y w h) matches the reference in
# all but $6 pixels (sampling a picture of non-integer scale may pick a
# neighbouring dot at some edges).
wait_for_picture() {
  local diff=
  for _ in $(seq 40); do
    shot "$1"
    diff=$(picture_diff "$1" "$2" "$3" "$4" "$5")
    [ -n "$diff" ] && [ "$diff" -le "$6" ] && return 0
    sleep 0.5
  done
  fail "picture area differs from the core's frame in $diff pixels ($1)"
}

# Mean brightness (0..1) of a region of a shot.
brightness() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:mean]' info:
}

click() {
  geometry
  xdotool mousemove $((WX + $1)) $((WY + $2))
  sleep 0.2
  xdotool click 1
  sleep 0.4
}

# --- First run: default settings, scale 3 --------------------------------------
start_player
geometry
[ "$WW" = 480 ] && [ "$WH" = 432 ] || fail "window is ${WW}x${WH}, expected 480x432 at scale 3"
wait_for_picture shot-start.png 0 0 480 432 0
echo "ok: the window shows the game picture (480x432, matches the core's frame)"

# F1: the menu bar appears at the top and the window grows by its height, so
# the picture below it keeps its whole scale.
xdotool key F1
sleep 0.6
shot shot-menu.png
geometry
[ "$WW" = 480 ] && [ "$WH" = 451 ] || fail "F1 made the window ${WW}x${WH}, expected 480x451"
bar=$(brightness shot-menu.png 0 0 480 12)
top=$(brightness shot-start.png 0 0 480 12)
awk -v b="$bar" -v t="$top" 'BEGIN { exit !(b < 0.35 && t > 0.9) }' ||
  fail "no menu bar after F1 (top strip brightness $bar, before $top)"
# The bar is ImGui's frame height (19 px with the default font): the picture
# below it is still 480 x 432.
diff=$(picture_diff shot-menu.png 0 19 480 432)
[ "$diff" -le 40 ] || fail "picture below the menu bar differs in $diff pixels"
echo "ok: F1 shows the menu bar and the picture moves below it"

# F11: fullscreen on, then off again. Without a window manager the X window
# keeps its size, but the player lays the picture out for the whole screen;
# with one (E2E_WM) the window covers the screen.
xdotool key F11
sleep 1
shot shot-fullscreen.png
full=$(picture_diff shot-fullscreen.png 11 19 458 413)
[ "$full" -gt 1000 ] || fail "F11 changed nothing in the window ($full pixels differ)"
if [ -n "${E2E_WM:-}" ]; then
  # A window manager gives the window the whole screen: the bar on top, the
  # picture 781 rows high (867 wide) centred below it.
  geometry
  [ "$WW" = 1280 ] && [ "$WH" = 800 ] || fail "fullscreen window is ${WW}x${WH}, not the screen's 1280x800"
  wait_for_picture shot-fullscreen.png 206 19 867 781 100
  bar=$(brightness shot-fullscreen.png 0 0 1280 12)
  awk -v b="$bar" 'BEGIN { exit !(b < 0.35) }' || fail "no menu bar at the top in fullscreen ($bar)"
  echo "ok: fullscreen covers the screen with the bar on top and the whole picture below it"
fi
xdotool key F11
sleep 1
geometry
[ "$WW" = 480 ] && [ "$WH" = 451 ] || fail "leaving fullscreen left the window at ${WW}x${WH}"
shot shot-windowed.png
diff=$(picture_diff shot-windowed.png 0 19 480 432)
[ "$diff" -le 40 ] || fail "picture after leaving fullscreen differs in $diff pixels"
echo "ok: F11 enters and leaves fullscreen"
if [ "$only" = start-up ]; then
  echo "e2e start-up passed"
  exit 0
fi

# File > Quit: the settings file and the window size are written.
rm -f bindings.cfg window-size.cfg
file_quit
[ "$(cat window-size.cfg 2>/dev/null)" = "480 432" ] || fail "window-size.cfg holds '$(cat window-size.cfg 2>/dev/null)'"
grep -qx 'scale 3' bindings.cfg && grep -qx 'key 4 29 13' bindings.cfg || fail "bindings.cfg incomplete"
echo "ok: quitting writes window-size.cfg and bindings.cfg"

# --- Second run: the remembered size comes back -----------------------------------
echo "600 560" >window-size.cfg
start_player
geometry
[ "$WW" = 600 ] && [ "$WH" = 560 ] || fail "remembered size not restored: ${WW}x${WH}"
# 600 x 560 holds a 600 x 540 picture 10 pixels down.
wait_for_picture shot-restored.png 0 10 600 540 40
quit_player
[ "$(cat window-size.cfg)" = "600 560" ] || fail "window-size.cfg after the second run: '$(cat window-size.cfg)'"
echo "ok: the remembered window size is restored"
echo "e2e passed"
