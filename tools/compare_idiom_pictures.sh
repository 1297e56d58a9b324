#!/usr/bin/env bash
# Runs the picture programs of tests/idioms (the status-bar splits, the
# per-line scroll tables, the pirate-ship window, the tile priorities)
# through our core and through the cycle-accurate peer, and compares the
# last frames by structure with compare_peer_pictures.sh. Not a test: the
# peer is a black box run only here.
#   tools/compare_idiom_pictures.sh BUILD_DIR [FRAMES] [NAME_PATTERN]
# e.g. tools/compare_idiom_pictures.sh build 10 'scroll_table_*'
# Needs the idiom_roms and gbrun targets built in BUILD_DIR.
set -eu
build=$1 frames=${2:-10} pattern=${3:-*}
here=$(dirname "$0")
roms=$(mktemp -d)
trap 'rm -rf "$roms"' EXIT
"$build/idiom_roms" --pictures "$roms"
# shellcheck disable=SC2086  # the pattern is a glob on purpose
"$here/compare_peer_pictures.sh" "$build" "$frames" "$roms"/$pattern.gbc
