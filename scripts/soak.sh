#!/usr/bin/env bash
# Soak run of the player: quarnel-dev built with AddressSanitizer and
# UndefinedBehaviorSanitizer runs a free test ROM on a virtual display for a
# long time while a user's habits are played at it: the speed switched
# between 500 % and 100 % in turns, scripted button presses, F5 / F7 every
# few seconds, autosaves every minute, the window resized and toggled to
# fullscreen. It passes when the sanitizers report nothing, the player is
# still running at the end, and every save file it wrote loads (snapcheck).
# The resident memory at the start and the end is reported. Not part of CI.
#
#   scripts/soak.sh [MINUTES]            (default 10)
#
# Environment: SOAK_BUILD the build directory (default build-soak, configured
# here when missing), SOAK_ROM the ROM (default mooneye's daa.gb),
# SOAK_DISPLAY an X display number to use (default: a free one).
#
# Autosaves are taken only while the game's state byte (0xC2EE) says it is
# being played; a test program never sets it, so the run uses a copy of the
# ROM whose entry point stores 2 there first (from a stub at 0x7F00, which
# must be free, 0xFF, in the chosen ROM) and then jumps on to 0x0150.
set -u
cd "$(dirname "$0")/.."
root=$PWD
minutes=${1:-10}
build=${SOAK_BUILD:-build-soak}
rom=${SOAK_ROM:-$root/../shared/testroms/mooneye/acceptance/instr/daa.gb}
title="Oracle of Seasons (development build)"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "soak: $tool is not installed (scripts/deps.sh)"; exit 2; }
done
[ -f "$rom" ] || { echo "soak: no ROM at $rom"; exit 2; }

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" >/dev/null || exit 2
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_SANITIZE=ON -DQUARNEL_TESTS=OFF || exit 2
fi
cmake --build "$build" -j"$(nproc)" --target quarnel-dev snapcheck || exit 2

work=$root/$build/soak
rm -rf "$work"
mkdir -p "$work"
# The player keeps its side files (settings, save states) beside the executable.
cp "$build/quarnel-dev" "$work/"
cd "$work" || exit 2
printf 'autosave_minutes 1\nspeed 500\n' >bindings.cfg
cp "$rom" soak.gb
printf '\x3e\x02\xea\xee\xc2\xc3\x50\x01' | dd of=soak.gb bs=1 seek=$((0x7F00)) conv=notrunc 2>/dev/null
printf '\x00\xc3\x00\x7f' | dd of=soak.gb bs=1 seek=$((0x100)) conv=notrunc 2>/dev/null
rom=$work/soak.gb
# A small quarantine, so freed memory held for use-after-free checks does
# not hide a growing heap in the resident size.
export ASAN_OPTIONS="log_path=$work/sanitizer:detect_leaks=1:quarantine_size_mb=16"
# The system's D-Bus library keeps a buffer to the end, and what it points
# to comes from a library unloaded by then (an "<unknown module>").
export LSAN_OPTIONS="suppressions=$root/scripts/soak_lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$work/sanitizer:print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy

# The virtual display, the window search and the cleanup of the Xvfb tests.
. "$root/tests/platform/xvfb_session.sh"
xvfb_start ${SOAK_DISPLAY:+":$SOAK_DISPLAY"}
# The soak runs the renderer the player picks on a desktop.
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

# Scripted presses: every 300th frame one of the buttons for 20 frames.
letters=(A B U D L R S T)
script=
for i in $(seq 0 99); do script+="${script:+,}$((i * 300 + 60)):${letters[i % 8]}:20"; done

./quarnel-dev --rom "$rom" --input "$script" >player.out 2>player.err &
app_pid=$!
# Start-up under the sanitizers is slow.
xvfb_find_window "$title" 120 || fail "$missed"

alive() { kill -0 "$app_pid" 2>/dev/null; }
rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status"; }
# Keys held long enough for a GUI frame to see them.
key() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}
# Config > Game speed, typed and confirmed; 100 uses "Reset to Normal (100%)".
set_speed() {
  click 72 9
  if [ "$1" = 100 ]; then
    click 128 169
  else
    click 110 98
    key ctrl+a
    xdotool type "$1"
    key Return
    click 300 300
  fi
}

xdotool windowfocus "$win" 2>/dev/null
sleep 20  # start-up under the sanitizers
key F1    # the menu bar, for the speed menu
rss_start=$(rss_kib)
echo "soak: $minutes minutes on $(basename "$rom"), resident size at start ${rss_start} KiB"

end=$((SECONDS + minutes * 60))
turn=0
while [ $SECONDS -lt $end ] && alive; do
  turn=$((turn + 1))
  echo "soak: minute $(((SECONDS - end) / 60 + minutes)), resident size $(rss_kib) KiB"
  if [ $((turn % 2)) -eq 1 ]; then set_speed 100; else set_speed 500; fi
  for step in 1 2 3 4 5 6; do
    alive || break
    key F5
    sleep 2
    case $step in
      2) xdotool windowsize "$win" $((480 + (turn % 5) * 96)) $((432 + (turn % 4) * 64)) ;;
      4) key F11 ;;
      5) key F11 ;;
    esac
    key z
    key Right
    key F7
    sleep 2
  done
done

status=0
if alive; then
  rss_end=$(rss_kib)
  echo "soak: resident size at end ${rss_end} KiB (start ${rss_start} KiB)"
  # SDL turns SIGTERM into a quit request: the player leaves through its
  # normal teardown, so the leak check runs.
  kill -TERM "$app_pid"
  for _ in $(seq 600); do alive || break; sleep 0.1; done
  alive && { echo "FAIL: the player did not quit"; status=1; kill -KILL "$app_pid"; }
  wait "$app_pid" 2>/dev/null
  app_pid=
else
  echo "FAIL: the player stopped during the run"
  status=1
fi

# Any error report fails the run; a leak fails it when a frame of its stack
# is in the project's code or none of it is in an unloaded library.
if ls sanitizer.* >/dev/null 2>&1; then
  if grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error' sanitizer.* ||
     awk -v root="$root/" '
       /^(Direct|Indirect) leak/ { if (block != "" && (ours || !unknown)) bad = 1; block = $0; ours = unknown = 0; next }
       block != "" && index($0, root) { ours = 1 }
       block != "" && /<unknown module>/ { unknown = 1 }
       END { if (block != "" && (ours || !unknown)) bad = 1; exit !bad }' sanitizer.*; then
    echo "FAIL: sanitizer reports:"
    cat sanitizer.*
    status=1
  else
    echo "soak: sanitizers clean (leaks only in unloaded system libraries at exit):"
    grep -h -e '^SUMMARY' sanitizer.*
  fi
else
  echo "soak: no sanitizer reports"
fi

shopt -s nullglob
saves=(savestate-*.bin autosave-*.bin)
if [ ${#saves[@]} -eq 0 ]; then
  echo "FAIL: no save files were written"
  status=1
elif "$root/$build/snapcheck" "$rom" "${saves[@]}"; then
  echo "soak: ${#saves[@]} save files load"
else
  echo "FAIL: a save file does not load"
  status=1
fi
echo "soak: $(grep -c '^\[AUTO\] Autosave saved' player.err) autosaves, $(grep -c '^\[STATE\]' player.err) save/load messages"
exit $status
