# Sourced by the Xvfb end-to-end tests: the tool check, a private virtual
# display, failure reporting and the cleanup of both processes.
#
#   xvfb_require_tools   exit 77 (skipped) when a tool is missing
#   xvfb_work_dir DIR EXE [NAME]  a fresh DIR holding a copy of EXE (named
#                        quarnel-dev unless NAME), made the current folder:
#                        the player keeps its side files beside itself
#   write_program FILE ARGS...  "$make_rom" FILE ARGS, or fail
#   xvfb_start [resets] [:N]  start Xvfb, wait until it answers, export DISPLAY;
#                        with E2E_WM=openbox also a window manager on it
#   fail MESSAGE         report with the player's last log lines, exit 1
#   xvfb_find_window T [S]  wait up to S seconds (default 60) for the shown
#                        window titled T and set win; else set missed to why
#                        not (the player ended, with its status) and return 1
#   xvfb_wait_window T   xvfb_find_window or fail; focus the window
#   geometry             WX WY WW WH of that window's client area
#   shot FILE            screenshot of the client area
#   click X Y            left click at (X, Y) of the client area
#   first_use_window W H FX FY FW FH of a W x H window opened the first time
#   file_quit            File > Quit with the menu bar shown; fails unless the
#                        player then ends with status 0
#   quit_player [WHAT]   a quit request as the desktop sends it (SIGTERM, which
#                        SDL turns into one); fails unless the player then ends
#                        with status 0 (WHAT heads the message)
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

xvfb_work_dir() {
  rm -rf "$1"
  mkdir -p "$1"
  cp "$2" "$1/${3:-quarnel-dev}"
  cd "$1" || exit 1
}

write_program() {
  "$make_rom" "$@" || fail "could not write the test program $1"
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

# A busy machine can take several seconds to bring the display up. By
# default the display does not reset when its last client leaves (-noreset):
# a resetting X server hangs up on a client that is still connecting, which
# with the tests' own xdotool calls coming and going can hit the player's
# start. "resets" keeps the X server's usual behaviour; ":N" takes display N
# instead of a free one.
xvfb_start() {
  local reset=-noreset number= arg
  for arg; do
    case $arg in
      resets) reset= ;;
      :*) number=${arg#:} ;;
    esac
  done
  local end=$((SECONDS + 20))
  if [ -n "$number" ]; then
    Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp $reset 2>xvfb.log &
    xvfb_pid=$!
    echo "$number" >display.txt
  else
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp $reset 3>display.txt 2>xvfb.log &
    xvfb_pid=$!
    while [ ! -s display.txt ] && [ $SECONDS -lt $end ] && kill -0 "$xvfb_pid" 2>/dev/null; do sleep 0.1; done
    [ -s display.txt ] || fail "Xvfb did not start: $(tail -n 3 xvfb.log)"
  fi
  export DISPLAY=:$(cat display.txt)
  until xdotool getdisplaygeometry >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || fail "the virtual display $DISPLAY does not answer: $(tail -n 3 xvfb.log)"
    sleep 0.1
  done
  # Another server on a display number asked for answers too.
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start on $DISPLAY: $(tail -n 3 xvfb.log)"
  # Mesa's GL renderer on the virtual display can stall for minutes when the
  # machine is busy; SDL's software renderer draws the same pixels. SDL would
  # still hand its pictures to the window through GL (loading Mesa's LLVM
  # costs a second per start): they go through X shared memory instead.
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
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

# A busy machine can take a while to bring the player's window up; a player
# that ended instead is reported at once, with its exit status.
xvfb_find_window() {
  local title=$1 seconds=${2:-60} status
  local end=$((SECONDS + seconds))
  win= missed=
  while :; do
    win=$(xdotool search --onlyvisible --name "^${title//(/\\(}" 2>/dev/null | head -n 1)
    [ -n "$win" ] && return 0
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      status=$?
      app_pid=
      missed="the player ended with status $status before it showed a window titled '$title'"
      return 1
    fi
    if [ $SECONDS -ge $end ]; then
      missed="no window titled '$title' after $seconds s, though the player still runs"
      return 1
    fi
    sleep 0.1
  done
}

xvfb_wait_window() {
  xvfb_find_window "$1" || fail "$missed"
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
  click 30 198
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "File > Quit did not end the player"
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" = 0 ] || fail "the player exited with status $status"
}

quit_player() {
  local status=0
  kill -TERM "$app_pid"
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" = 0 ] || fail "${1:+$1: }the player exited with status $status after a quit request"
}
