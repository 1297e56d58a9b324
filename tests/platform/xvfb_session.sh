# Sourced by the Xvfb end-to-end tests: the tool check, a private virtual
# display, failure reporting and the cleanup of both processes.
#
#   xvfb_require_tools   exit 77 (skipped) when a tool is missing
#   xvfb_start           start Xvfb and export DISPLAY
#   fail MESSAGE         report with the player's last log lines, exit 1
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

xvfb_pid= app_pid=
xvfb_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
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
}
