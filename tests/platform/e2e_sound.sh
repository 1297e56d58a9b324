#!/usr/bin/env bash
# End-to-end sound check: quarnel-dev in a real window on a virtual display,
# with SDL's disk audio driver recording what the device is given, on a
# program that plays one steady 524.288 Hz square tone:
#   - 30 s at 100 %: after the first second no period of the tone is broken
#     (no dropped chunk, no silence) and its pitch is within 0.3 %;
#   - the same for 30 s after a save state was saved (F5) and loaded (F7);
#   - 30 s at 50 %: the sound slows down with the game like a tape, half the
#     pitch, still without a gap.
# With "low" the player runs with Config > Audio latency > Low (a 512-frame
# device buffer and a lower ring level), 15 s each.
#
#   e2e_sound.sh QUARNEL_DEV TONE_ROM_MAKER TONE_CHECK WORK_DIR [normal|low]
#
# A machine busy with other work can starve the player, the X server or the
# disk driver's own timing thread (its clock is SDL_Delay, so a stall slows
# the "card") for a moment; each stall breaks a period or two and the rate
# steering leans on its ±0.5 % to win the level back. So the display and the
# player run at a raised priority when allowed: real-time round-robin, under
# which no period broke in trials on a busy machine (at nice -10 a few dozen
# to 250 in 30 s, with the load), else nice -10. In CI up to 8
# broken periods per second and a pitch within 1 % are tolerated: the fault
# this guards against, a frame rate that did not follow the sound card, broke
# 15-20 periods every second, and a missed speed factor or rate is off by far
# more than 1 %. E2E_SOUND_STRICT=1 (the benchmark on a quiet machine) allows
# no broken period and 0.3 %.
#
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
exe=$1 make_rom=$2 check=$3 work=$4 latency=${5:-normal}
title="Oracle of Seasons (development build)"
seconds=30 latency_setting=0 device_frames=1024
if [ "$latency" = low ]; then seconds=15 latency_setting=1 device_frames=512; fi
if [ "${E2E_SOUND_STRICT:-0}" = 1 ]; then max_broken=0 pitch=0.3; else max_broken=$((8 * seconds)) pitch=1; fi
# Raised priority where the system allows it, the normal one otherwise.
boost=() boost_display=()
if chrt -r 10 true 2>/dev/null; then
  boost=(chrt -r 10) boost_display=(chrt -r -p 10)
elif [ "$(nice -n -10 nice 2>/dev/null)" -lt "$(nice)" ]; then
  boost=(nice -n -10) boost_display=(renice -n -10 -p)
fi

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools

xvfb_work_dir "$work" "$exe"
write_program tone.gb

xvfb_start
[ ${#boost[@]} -gt 0 ] && "${boost_display[@]}" "$xvfb_pid" >/dev/null

# Frames recorded so far (the disk driver writes 4 bytes per frame).
recorded() { echo $(($(stat -c %s "$1" 2>/dev/null || echo 0) / 4)); }

# start_player SPEED RAW: the player at SPEED % recording into RAW. Vsync is
# off: the virtual display has no refresh to wait for.
start_player() {
  printf 'speed %s\nvsync 0\naudio_latency %s\n' "$1" "$latency_setting" >bindings.cfg
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$2 "${boost[@]}" ./quarnel-dev --rom tone.gb >player.out 2>player.err &
  app_pid=$!
  xvfb_wait_window "$title"
}

# record SPEED RAW EXPECTED_HZ: SECONDS of sound after a settling second.
record() {
  start_player "$1" "$2"
  sleep 1
  local skip
  skip=$(recorded "$2")
  sleep "$seconds"
  quit_player
  "$check" "$2" 44100 "$3" "$skip" "$max_broken" "$pitch" || fail "the tone at $1 % is broken or off pitch"
}

record 100 tone-100.raw 524.288
grep -q "^\[SDL\] Audio output: 44100 Hz, $device_frames-frame device buffer, resampler" player.err ||
  fail "no start-up line for the sound output with a $device_frames-frame buffer"
echo "ok: $seconds s at 100 % at the tone's pitch, at most $max_broken broken periods ($latency latency)"

# After a save state is loaded the ring starts afresh: one settling second,
# then the same continuity.
start_player 100 tone-load.raw
sleep 1
xdotool key F5
sleep 1
xdotool key F7
sleep 1
skip=$(recorded tone-load.raw)
sleep "$seconds"
quit_player
"$check" tone-load.raw 44100 524.288 "$skip" "$max_broken" "$pitch" || fail "the tone after a state load is broken or off pitch"
echo "ok: $seconds s after a save-state load, at most $max_broken broken periods"

record 50 tone-50.raw 262.144
echo "ok: $seconds s at 50 % at half the pitch, at most $max_broken broken periods"
echo "e2e sound passed"
