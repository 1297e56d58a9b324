#!/usr/bin/env bash
# The GUI at window scales 1x to 4x in quarnel-dev on a virtual display, with
# the menu bar shown and Show FPS on:
#   - the window keeps the picture at the whole scale and grows by the bar;
#   - all seven menu titles are inside the window, left of the FPS text and
#     clear of it (text columns of the bar: titles in bright text, the FPS in
#     the disabled grey);
#   - every window the menus open (and F2's Debug window) opens with its
#     whole title bar, close box included, inside the window.
# Shots are kept in WORK_DIR (fit-<scale>x-*.png) for a look.
#
#   e2e_gui_fit.sh QUARNEL_DEV TOGGLE_ROM_MAKER WORK_DIR [SCALES]
#
# SCALES: the scales to check, e.g. "1 2" (default "1 2 3 4").
#
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick or python3 is missing.
set -u
exe=$1 make_rom=$2 work=$3 scales=${4:-1 2 3 4}
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 is not installed"; exit 77; }

xvfb_work_dir "$work" "$exe"
write_program toggle.gb
xvfb_start

# Reads a shot and prints what the checks need, or the reason it fails.
#   bar SHOT          "BAR_H T1 T2 ... T7" centres of the seven title words
#   window SHOT BAR_H the active window's title bar is wholly inside
#   item SHOT X K     the middle row of item K of the menu open below X
analyse() {
  python3 - "$@" <<'PY'
import subprocess, sys
def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    w, h = map(int, subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True).stdout.split())
    return w, h, data
mode, path = sys.argv[1], sys.argv[2]
w, h, px = load(path)
def at(x, y):
    i = 3 * (y * w + x)
    return px[i], px[i + 1], px[i + 2]
if mode == "bar":
    # The bar's greys (background, frame and border lines) down its right
    # end, past the FPS text, until the picture or the black border below.
    def bar_grey(p):
        return p[0] == p[1] == p[2] and any(abs(p[0] - g) <= 3 for g in (24, 36, 55))
    bar_h = 0
    while bar_h < h and bar_grey(at(w - 4, bar_h)):
        bar_h += 1
    if bar_h < 12:
        print("FAIL no menu bar at the top"); sys.exit()
    # Titles in bright text; the larger text sizes are smoothed, so thin
    # strokes are less bright and letters stand further apart.
    bright, grey = [], []
    for x in range(w):
        col = [max(at(x, y)) for y in range(2, bar_h - 2)]
        if max(col) > 135: bright.append(x)
        elif max(col) > 90: grey.append(x)
    near_bright = set(b + d for b in bright for d in range(-2, 3))
    grey = [x for x in grey if x not in near_bright]
    words, last = [], -100
    for x in bright:
        if x - last > max(6, bar_h // 3): words.append([x, x])
        words[-1][1] = x; last = x
    if len(words) != 7:
        print("FAIL %d menu titles inside the window, not 7" % len(words)); sys.exit()
    if words[-1][1] >= w - 2:
        print("FAIL the last title reaches the window's edge"); sys.exit()
    if grey and min(grey) <= words[-1][1] + 4:
        print("FAIL the FPS text touches the titles"); sys.exit()
    print(bar_h, *[(a + b) // 2 for a, b in words])
elif mode == "item":
    # The middle row of item k of the menu open below column x: the runs of
    # rows with bright text, counted from the menu's first background row.
    x, k = int(sys.argv[3]), int(sys.argv[4])
    top = next((y for y in range(1, h) if all(abs(c - 20) <= 4 for c in at(x, y))), None)
    if top is None:
        print(-1000); sys.exit()
    # The menu's own columns: those of its background in its first row.
    columns = [c for c in range(w) if all(abs(v - 20) <= 4 for v in at(c, top))]
    runs, last = [], -100
    for y in range(top, h):
        if any(max(at(c, y)) > 135 for c in columns):
            if y - last > 2: runs.append([y, y])
            runs[-1][1] = y; last = y
    print((runs[k][0] + runs[k][1]) // 2 if k < len(runs) else -1000)
else:
    bar_h = int(sys.argv[3])
    green = []
    for y in range(bar_h, h):
        row = px[3 * w * y: 3 * w * (y + 1)]
        green += [(x, y) for x in range(w)
                  if abs(row[3 * x] - 38) <= 4 and abs(row[3 * x + 1] - 102) <= 4 and abs(row[3 * x + 2] - 38) <= 4]
    if not green:
        print("FAIL no active window title bar below the menu bar"); sys.exit()
    xs = [p[0] for p in green]; ys = [p[1] for p in green]
    if min(xs) <= 0 or max(xs) >= w - 1 or min(ys) <= bar_h:
        print("FAIL the title bar runs off the window (x %d-%d, y %d) in %dx%d" % (min(xs), max(xs), min(ys), w, h)); sys.exit()
    print("ok")
PY
}

between() {  # value low high
  [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]
}

check_window() {  # name shot
  local r
  r=$(analyse window "$2" "$bar_h")
  [ "$r" = ok ] || fail "$1 at ${scale}x: ${r#FAIL } ($2)"
}

for scale in $scales; do
  rm -f window-size.cfg
  printf 'scale %d\nshow_fps 1\n' "$scale" >bindings.cfg
  SDL_AUDIODRIVER=dummy ./quarnel-dev --rom toggle.gb >player.out 2>player.err &
  app_pid=$!
  xvfb_wait_window "$title"
  geometry
  [ "$WH" -eq $((scale * 144)) ] || fail "the window at ${scale}x is ${WW}x${WH} before F1"
  xdotool key F1
  sleep 0.8
  shot "fit-${scale}x-bar.png"
  read -r bar_h t_file t_config t_graphics t_sound t_tools t_controller t_help <<<"$(analyse bar "fit-${scale}x-bar.png")"
  [ "$bar_h" != FAIL ] || fail "menu bar at ${scale}x: $t_file ... (fit-${scale}x-bar.png)"
  geometry
  # The bar's measured rows stop a row or two short of its full height.
  between $((WH - scale * 144 - bar_h)) 0 3 ||
    fail "with the bar the window at ${scale}x is ${WW}x${WH}: the picture no longer has whole pixels"
  bar_h=$((WH - scale * 144))
  echo "ok: ${scale}x: ${WW}x${WH}, seven titles inside the window and clear of the FPS text"

  n=0
  open_from() {  # title_x item name
    click "$1" 9
    shot menu.png
    click "$1" "$(analyse item menu.png "$1" "$2")"
    n=$((n + 1))
    shot "fit-${scale}x-$n.png"
    check_window "$3" "fit-${scale}x-$n.png"
    xdotool key Escape
    sleep 0.3
  }
  open_from "$t_file" 0 "File > Open ROM..."
  open_from "$t_file" 2 "File > Autosaves..."
  open_from "$t_tools" 0 "Tools > Linked Game..."
  open_from "$t_controller" 0 "Controller > Controller Settings"
  open_from "$t_help" 0 "Help > About"
  open_from "$t_help" 1 "Help > Hotkeys"
  xdotool key F2
  sleep 0.5
  shot "fit-${scale}x-debug.png"
  check_window "Debug (F2)" "fit-${scale}x-debug.png"
  xdotool key Escape
  sleep 0.3
  # Neither closes with Escape: the last two.
  open_from "$t_tools" 1 "Tools > Asset Viewer"
  open_from "$t_file" 3 "File > Save Slots..."
  echo "ok: ${scale}x: every window opens with its close box inside the window"

  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
done
exit 0
