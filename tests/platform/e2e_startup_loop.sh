#!/usr/bin/env bash
# Starts quarnel-dev COUNT times (default 50) on one virtual display and asks
# it to quit each time (SIGTERM, which SDL turns into a quit request): every
# start must show the window and every quit must end with status 0. The
# display resets whenever its last client leaves, as a bare X server does,
# while the window search comes and goes beside the starting player: the
# player has to get through a display that hangs up on it mid-connection.
# Every start that shows no window is reported with the player's last log
# lines; the test fails when there was one.
#
#   e2e_startup_loop.sh QUARNEL_DEV TOGGLE_ROM_MAKER WORK_DIR [COUNT]
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
exe=$1 make_rom=$2 work=$3 count=${4:-50}
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools

xvfb_work_dir "$work" "$exe"
write_program toggle.gb

xvfb_start resets
echo "display $DISPLAY, load average $(cut -d' ' -f1-3 /proc/loadavg)"

misses=0 retried=0
for i in $(seq "$count"); do
  SDL_AUDIODRIVER=dummy ./quarnel-dev --rom toggle.gb >player.out 2>"player-$i.err" &
  app_pid=$!
  ln -sf "player-$i.err" player.err
  if ! xvfb_find_window "$title" 30; then
    misses=$((misses + 1))
    echo "start $i: $missed"
    tail -n 8 "player-$i.err" | sed 's/^/    /'
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=
    continue
  fi
  quit_player "start $i"
  grep -q '^\[SDL\] Trying again' "player-$i.err" && retried=$((retried + 1))
  rm -f "player-$i.err"
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$misses" != 0 ]; then
  echo "FAIL: $misses of $count starts showed no window"
  exit 1
fi
echo "ok: $count starts, each showed its window and quit with status 0 ($retried reached the display only on a later try)"
