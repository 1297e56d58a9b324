#!/usr/bin/env bash
# Runs one test ROM headless and passes when it reports a pass; arguments
# after the third go to the runner. Exit 77 (skipped) when the test ROM
# folder is not there.
set -u
runner=$1 rom=$2 seconds=$3
shift 3
if [ ! -f "$rom" ]; then
  echo "skipped: test ROM not found: $rom (the shared testroms folder is absent)"
  exit 77
fi
out=$("$runner" --quiet --until-verdict --seconds "$seconds" "$@" "$rom")
status=$?
printf '%s\n' "$out"
[ $status -eq 0 ] && printf '%s\n' "$out" | grep -qx 'verdict: pass'
