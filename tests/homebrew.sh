#!/usr/bin/env bash
# Plays one of the free homebrew games for 3600 frames (a minute) with A and
# Start pressed in turns every 150 frames from frame 300. The game must not
# crash, its picture must keep changing, and the hashes of every 150th frame
# must be the ones kept in tests/homebrew/NAME.hashes, a regression reference:
# after a change to the core that is meant to change what the games show, look
# at the pictures (run with QUARNEL_HOMEBREW_PICTURES=DIR to keep them) and
# write the new list with QUARNEL_UPDATE_HASHES=1.
# Exit 77 (skipped) when the homebrew folder is not there.
set -u
runner=$1 rom=$2 reference=$3
if [ ! -f "$rom" ]; then
  echo "skipped: game not found: $rom (the shared homebrew folder is absent)"
  exit 77
fi
dir=${QUARNEL_HOMEBREW_PICTURES:-$(mktemp -d)}
[ -z "${QUARNEL_HOMEBREW_PICTURES:-}" ] && trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir"
presses= frames=
for ((f = 300; f < 3600; f += 150)); do
  button=A; (( (f / 150) % 2 )) && button=S
  presses+="${presses:+,}$f:$button:5"
done
for ((f = 150; f <= 3600; f += 150)); do frames+="${frames:+,}$f"; done

"$runner" --quiet --frames 3600 --seconds 120 --input "$presses" --dump-frames "$frames" \
  --screenshot-prefix "$dir/frame" "$rom" > "$dir/out.txt" 2> "$dir/err.txt"
status=$?
hashes=$(sed -n 's/^\[AUTO\] Frame \([0-9]*\) hash: \([0-9A-F]*\)$/\1 \2/p' "$dir/out.txt")
failed=0
if [ $status -ne 0 ] || grep -q crashed "$dir/err.txt"; then
  echo "the game stopped (status $status):"; grep -v '^\[INTERP\] WRAM exec' "$dir/err.txt" | tail -5
  failed=1
fi
count=$(printf '%s\n' "$hashes" | grep -c .)
distinct=$(printf '%s\n' "$hashes" | awk '{print $2}' | sort -u | grep -c .)
echo "$count frames hashed, $distinct different pictures"
[ "$count" -eq 24 ] || { echo "expected 24 hashed frames"; failed=1; }
[ "$distinct" -ge 8 ] || { echo "the picture hardly changes"; failed=1; }
if [ "${QUARNEL_UPDATE_HASHES:-}" = 1 ]; then
  printf '%s\n' "$hashes" > "$reference"
  echo "wrote $reference"
elif ! diff <(printf '%s\n' "$hashes") "$reference" > "$dir/diff.txt"; then
  echo "frame hashes differ from $reference (frame hash; < now, > kept):"
  cat "$dir/diff.txt"
  failed=1
fi
exit $failed
