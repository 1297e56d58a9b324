#!/usr/bin/env bash
# Compares our pictures with the cycle-accurate peer's (Gambatte through
# libretro, see ../shared/bench/README.md) by structure: each of our colours
# should map to one of its colours, whatever the colour correction. For each
# ROM and frame count it prints the pixels that break the mapping (0 = the
# same picture), those that break it the other way, and the rows where they
# are. Not a test: the peer is a black box run only here.
#   tools/compare_peer_pictures.sh BUILD_DIR FRAMES ROM...
# e.g. tools/compare_peer_pictures.sh build "600 1800 3600" ../shared/homebrew/*.gbc
set -eu
build=$1 frames=$2; shift 2
core=$(dpkg -L libretro-gambatte 2>/dev/null | grep '_libretro\.so$' || true)
[ -n "$core" ] || { echo "install libretro-gambatte and retroarch-dev first"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/retro_bench" "$(dirname "$0")/../../shared/bench/retro_bench.c" -ldl -I/usr/include/libretro-common
for rom in "$@"; do
  for n in $frames; do
    "$build/gbrun" --quiet --frames "$n" --seconds 1000 --ppm "$work/ours.ppm" "$rom" > /dev/null 2>&1
    "$work/retro_bench" "$core" "$rom" "$n" "$work/peer.ppm" > /dev/null 2>&1
    python3 - "$work/ours.ppm" "$work/peer.ppm" "$(basename "$rom") frame $n" <<'PY'
import sys
from collections import Counter, defaultdict
def load(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:  # P6 width height maxval, whitespace separated
        while data[pos:pos + 1].isspace(): pos += 1
        end = pos
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[pos:end]); pos = end
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return w, [tuple(data[pos + i * 3:pos + i * 3 + 3]) for i in range(w * h)]
w, ours = load(sys.argv[1])
_, peer = load(sys.argv[2])
def breaks(a_pixels, b_pixels):
    """Indices where a's colour is not shown as the b colour it mostly shows as."""
    pairs = defaultdict(Counter)
    for a, b in zip(a_pixels, b_pixels): pairs[a][b] += 1
    best = {a: c.most_common(1)[0][0] for a, c in pairs.items()}
    return [i for i, (a, b) in enumerate(zip(a_pixels, b_pixels)) if best[a] != b]
def spans(rows):
    out = []
    for r in rows:
        if out and out[-1][1] == r - 1: out[-1][1] = r
        else: out.append([r, r])
    return ",".join(str(a) if a == b else f"{a}-{b}" for a, b in out)
bad = breaks(ours, peer)
# The other way too, so a picture with fewer colours than ours (a blank
# screen maps from anything) does not pass for the same structure.
back = breaks(peer, ours)
rows = sorted({i // w for i in bad + back})
print(f"{sys.argv[3]}: {len(bad)} pixels differ in structure ({len(back)} the other way)" +
      (f", rows {spans(rows)} ({len(rows)} rows)" if rows else ""))
PY
  done
done
