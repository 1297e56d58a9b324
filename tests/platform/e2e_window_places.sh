#!/usr/bin/env bash
# A tool window's place and size outlive the player, in a real window under
# a window manager: quarnel-dev's Debug window (F2), dragged by its title bar
# and made smaller by its corner, opens after a restart where it was left and
# at the size it had, not at its first-use place.
#
#   e2e_window_places.sh QUARNEL_DEV TOGGLE_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick, python3 or the window
# manager is missing.
set -u
exe=$1 make_rom=$2 work=$3
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 is not installed"; exit 77; }

xvfb_work_dir "$work" "$exe"
write_program toggle.gb
# The small text, so that the sizes below hold whatever the default.
echo "text_size 1" >bindings.cfg
xvfb_start

# "X Y W H" of the focused tool window in a shot: its title bar in the
# active title colour gives the left, top and width, its left edge down to
# where the window's background ends the height.
place_in() {
  python3 - "$1" <<'PY'
import subprocess, sys
path = sys.argv[1]
data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
w, h = map(int, subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True).stdout.split())
def at(x, y):
    i = 3 * (y * w + x)
    return data[i], data[i + 1], data[i + 2]
def near(p, q): return all(abs(a - b) <= 4 for a, b in zip(p, q))
green = [(x, y) for y in range(h) for x in range(w) if near(at(x, y), (38, 102, 38))]
if not green:
    print("none"); sys.exit()
# The title bar is the topmost green; a column just inside the window's
# left edge runs down through its dark background and green section headers
# to the grey border at its foot.
y0 = min(p[1] for p in green)
row = [p[0] for p in green if p[1] == y0 + 5]
x0, x1 = min(row), max(row)
y = y0 + 5
while y < h and max(at(x0 + 4, y)) < 130 and not near(at(x0 + 4, y), (50, 50, 50)):
    y += 1
print(x0, y0, x1 - x0 + 1, y - y0)
PY
}

start() {
  SDL_AUDIODRIVER=dummy ./quarnel-dev --rom toggle.gb >player.out 2>player.err &
  app_pid=$!
  xvfb_wait_window "$title"
  xdotool key F2
  sleep 0.8
}

# Presses at (X, Y) of the client area, moves by (DX, DY) in eight steps
# that Dear ImGui sees over several frames, and lets go. DX and DY are
# multiples of 8.
drag() {  # x y dx dy
  geometry
  xdotool mousemove $((WX + $1)) $((WY + $2))
  sleep 0.2
  xdotool mousemove $((WX + $1 + 1)) $((WY + $2))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for _ in 1 2 3 4 5 6 7 8; do
    xdotool mousemove_relative -- $(($3 / 8)) $(($4 / 8))
    sleep 0.15
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}

echo "1000 700" >window-size.cfg
start
shot first.png
read -r x y w h <<<"$(place_in first.png)"
[ "$x" != none ] || fail "F2 showed no Debug window (first.png)"
echo "first use: $x $y ${w}x$h"
drag $((x + 60)) $((y + 6)) -88 56
drag $((x - 88 + w - 4)) $((y + 56 + h - 4)) -120 -96
shot moved.png
read -r mx my mw mh <<<"$(place_in moved.png)"
[ "$mx $my" = "$((x - 88)) $((y + 56))" ] || fail "the drag left the window at $mx $my, not $((x - 88)) $((y + 56))"
[ "$mw" -lt "$w" ] && [ "$mh" -lt "$h" ] || fail "the corner drag did not make the window smaller: ${mw}x$mh"
echo "moved and resized: $mx $my ${mw}x$mh"
quit_player "after moving the Debug window"
grep -q '^window_place .* Debug$' bindings.cfg || fail "no place of the Debug window in bindings.cfg"

start
shot restarted.png
read -r rx ry rw rh <<<"$(place_in restarted.png)"
[ "$rx $ry $rw $rh" = "$mx $my $mw $mh" ] ||
  fail "after a restart the Debug window is at $rx $ry ${rw}x$rh, not at $mx $my ${mw}x$mh"
quit_player "after the restart"
echo "ok: the Debug window opens after a restart where it was left, at the size it had"
exit 0
