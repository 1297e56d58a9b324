#!/usr/bin/env bash
# Runs one free test ROM with the idle skip on and off: the verdict, the last
# frame's hash, the registers, the hardware trace (every line and frame) and
# every sound sample must be the same. Arguments after the third go to the
# runner. Exit 77 (skipped) without the ROM.
set -u
runner=$1 rom=$2 seconds=$3
shift 3
if [ ! -f "$rom" ]; then
  echo "skipped: test ROM not found: $rom (the shared testroms folder is absent)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for mode in on off; do
  flag=; [ $mode = off ] && flag=--no-idle-skip
  "$runner" $flag --quiet --until-verdict --seconds "$seconds" --hash --regs \
    --wav "$dir/$mode.wav" --hwtrace "$dir/$mode.trace" "$@" "$rom" > "$dir/$mode.out" 2>/dev/null
done
status=0
for part in out wav trace; do
  if ! cmp -s "$dir/on.$part" "$dir/off.$part"; then
    echo "differs with the idle skip on and off: $part"
    status=1
  fi
done
cat "$dir/on.out"
exit $status
