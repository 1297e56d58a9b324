#!/usr/bin/env bash
# Runs one of the mid-line picture test programs to its LD B,B and passes
# when the picture then on screen equals the colour console's photograph
# beside it, pixel for pixel. Exit 77 (skipped) when the test ROM folder is
# not there.
set -u
runner=$1 rom=$2
expected=${rom%.gb}_cgb_c.png
if [ ! -f "$rom" ] || [ ! -f "$expected" ]; then
  echo "skipped: test ROM not found: $rom (the shared testroms folder is absent)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$runner" --quiet --until-break --seconds 5 --ppm "$dir/picture.ppm" "$rom" > "$dir/out.txt" 2>&1
status=$?
if [ $status -ne 0 ] || [ ! -f "$dir/picture.ppm" ]; then
  echo "the program gave no picture (status $status):"; tail -5 "$dir/out.txt"
  exit 1
fi
# The number of pixels that differ; 0 passes.
differ=$(compare -metric AE "$dir/picture.ppm" "$expected" null: 2>&1)
echo "$differ pixels differ from $(basename "$expected")"
[ "$differ" = 0 ]
