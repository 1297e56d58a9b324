# Sourced by the Xvfb end-to-end tests: the tool check, a private virtual
# display, failure reporting and the cleanup of both processes.
#
#   xvfb_require_tools   exit 77 (skipped) when a tool is missing
#   xvfb_start           start Xvfb and export DISPLAY; with E2E_WM=openbox
#                        also a window manager on it (xvfb_start_wm)
#   fail MESSAGE         report with the player's last log lines, exit 1
#   xvfb_wait_window T   wait for the window titled T, focus it, set win
#   geometry             WX WY WW WH of that window's client area
#   shot FILE            screenshot of the client area
#   click X Y            left click at (X, Y) of the client area
#   first_use_window W H FX FY FW FH of a W x H window opened the first time
#   file_quit            File > Quit with the menu bar shown; fails unless the
#                        player then ends with status 0
# The test sets app_pid when it starts the player.

xvfb_require_tools() {
  local tool
  for tool in Xvfb xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

xvfb_pid= app_pid= wm_pid=
xvfb_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap xvfb_cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- player log"; tail -n 20 player.err 2>/dev/null
  exit 1
}

# A busy machine can take several seconds to bring the display up.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>display.txt 2>xvfb.log &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s display.txt ] && break; sleep 0.1; done
  [ -s display.txt ] || fail "Xvfb did not start"
  export DISPLAY=:$(cat display.txt)
  # Mesa's GL renderer on the virtual display can stall for minutes when the
  # machine is busy; SDL's software renderer draws the same pixels.
  export SDL_RENDER_DRIVER=software
  [ -n "${E2E_WM:-}" ] && xvfb_start_wm
}

# The window manager named by E2E_WM (openbox) on the display, once it
# manages windows: it has then set the root window's
# _NET_SUPPORTING_WM_CHECK. Skipped (77) when it is not installed.
xvfb_start_wm() {
  if ! command -v "$E2E_WM" >/dev/null 2>&1 || ! command -v xprop >/dev/null 2>&1; then
    echo "skipped: $E2E_WM or xprop is not installed"
    exit 77
  fi
  "$E2E_WM" >wm.log 2>&1 &
  wm_pid=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "$E2E_WM did not start"
}

# A busy machine can take a while to bring the player's window up.
xvfb_wait_window() {
  local title=$1
  win=
  for _ in $(seq 400); do
    win=$(xdotool search --name "^${title//(/\\(}" 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window titled '$title'"
  xdotool windowfocus "$win" 2>/dev/null
  [ -n "${E2E_WM:-}" ] && xdotool windowactivate "$win" 2>/dev/null
  sleep 0.5
}

geometry() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
  # In a window manager's frame xdotool's corner is off by the frame; the
  # client area's own corner on the screen is what shots and clicks need.
  [ -n "${E2E_WM:-}" ] && read -r WX WY < <(xwininfo -id "$win" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
  return 0
}

shot() {
  geometry
  import -window root -crop "${WW}x${WH}+${WX}+${WY}" +repage "$1"
}

# ImGui sees the pointer only after it has moved over the item, so it moves
# twice before clicking.
click() {
  geometry
  xdotool mousemove $((WX + $1)) $((WY + $2))
  sleep 0.1
  xdotool mousemove $((WX + $1 + 1)) $((WY + $2))
  sleep 0.2
  xdotool click 1
  sleep 0.5
}

# Where the player puts a window the first time it opens, in a client area of
# WW x WH with the menu bar shown: centred below the bar (ImGui's frame height,
# 19 px with the default font), 8 px clear of the edges, at most W x H.
# ImGui rounds the position down.
first_use_window() {
  local top=$((19 + 8))
  FW=$(($1 < WW - 16 ? $1 : WW - 16))
  FH=$(($2 < WH - top - 8 ? $2 : WH - top - 8))
  FX=$(((WW - FW) / 2))
  FY=$((top + (WH - top - 8 - FH) / 2))
}

file_quit() {
  local status=0
  click 24 9
  click 30 160
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "File > Quit did not end the player"
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" = 0 ] || fail "the player exited with status $status"
}
