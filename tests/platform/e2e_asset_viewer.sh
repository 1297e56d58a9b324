#!/usr/bin/env bash
# End-to-end run of the asset viewer in quarnel-dev on a virtual display, with
# a small program that fills video RAM, OAM and both colour RAMs and plays a
# 1024 Hz square wave:
#   - the Tiles tab shows the tile sheet that gbrun --bmp-tiles writes, pixel
#     for pixel; a click selects a tile; both exports write the files beside
#     the executable; "OBJ Palette" stays ticked and recolours the sheet;
#   - the Sprites tab lists the sprites and exports the sprite sheet that
#     gbrun --bmp-sprites writes;
#   - the Palettes tab shows the colour RAM;
#   - the Audio tab records the tone: the WAV's header matches its data and
#     SoX finds the tone's pitch;
#   - the Tilemaps tab shows the background map that gbrun --bmp-bg writes,
#     the viewport outline past the map's right edge (SCX 200), and exports
#     both maps equal to gbrun's.
#
#   e2e_asset_viewer.sh QUARNEL_DEV GBRUN ASSET_ROM_MAKER WORK_DIR
#
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick or SoX is missing.
set -u
exe=$1 gbrun=$2 make_rom=$3 work=$4
title="Oracle of Seasons (development build)"

. "$(cd "$(dirname "$0")" && pwd)/xvfb_session.sh"
xvfb_require_tools
command -v sox >/dev/null 2>&1 || { echo "skipped: sox is not installed"; exit 77; }

# The viewer writes its exports and the recording next to the executable.
xvfb_work_dir "$work" "$exe"
# The places clicked below are those of the small text (Graphics > Text Size).
echo "text_size 1" >bindings.cfg
write_program asset.gb

# The references: the same pictures from the headless runner once the
# program has set everything up.
"$gbrun" --quiet --frames 60 --bmp-tiles ref_tiles.bmp --bmp-bg ref_bg.bmp --bmp-window ref_win.bmp \
  --bmp-sprites ref_sprites.bmp asset.gb >/dev/null || { echo "FAIL: gbrun could not write the references"; exit 1; }

xvfb_start
echo "1000 700" >window-size.cfg
SDL_AUDIODRIVER=dummy ./quarnel-dev --rom asset.gb >player.out 2>player.err &
app_pid=$!
xvfb_wait_window "$title"

# Positions below are in the viewer, from its top-left corner; it opens where
# first_use_window puts a 600 x 600 window.
vclick() {
  click $((FX + $1)) $((FY + $2))
}

# A tab takes the click only when the pointer already hovered it in the frame
# before; synthetic pointer moves reach the library with the click, so a tab
# is clicked twice (a second click on the open tab changes nothing).
tab() {
  vclick "$1" 36
  vclick "$1" 36
}

# Pixels of region (w h x y) of a shot that differ from a picture scaled by z.
region_diff() {  # shot w h x y picture zoom
  convert "$1" -crop "$2x$3+$((FX + $4))+$((FY + $5))" +repage region.png
  convert "$6" -scale "$7" -crop "$2x$3+0+0" +repage expected.png
  compare -metric AE -fuzz 2% expected.png region.png null: 2>&1 | cut -d' ' -f1
}

wait_log() {  # fixed string
  for _ in $(seq 40); do grep -qF "$1" player.err && return 0; sleep 0.25; done
  fail "no log line '$1'"
}

same_file() {  # exported reference
  [ -f "$1" ] || fail "$1 was not written"
  cmp -s "$1" "$2" || fail "$1 differs from gbrun's $2"
}

dir="$PWD/"
xdotool key F1
sleep 0.5
click 237 9   # Tools
click 260 50  # Asset Viewer
geometry
first_use_window 600 600

# --- Tiles -------------------------------------------------------------------------
# The sheet at zoom 2.
sleep 0.5
shot tiles.png
diff=$(region_diff tiles.png 256 384 8 119 ref_tiles.bmp 200%)
[ "$diff" = 0 ] || fail "the tile sheet differs from gbrun's in $diff pixels (tiles.png)"
vclick 90 517
wait_log "[ASSET] Saved tiles to ${dir}tiles_bank0_pal0.bmp"
same_file tiles_bank0_pal0.bmp ref_tiles.bmp
echo "ok: the Tiles tab shows and exports gbrun's tile sheet"

vclick 32 144  # tile 17: column 1, row 1
vclick 255 534 # Export Selected Tile
wait_log "[ASSET] Saved tile 17 to ${dir}tile_17.bmp"
[ "$(stat -c %s tile_17.bmp)" = 310 ] || fail "tile_17.bmp is not 310 bytes"
convert ref_tiles.bmp -crop 8x8+8+8 +repage ref_tile17.png
[ "$(compare -metric AE ref_tile17.png tile_17.bmp null: 2>&1 | cut -d' ' -f1)" = 0 ] ||
  fail "tile_17.bmp is not tile 17 of the sheet"
shot tiles-selected.png
echo "ok: a click selects tile 17 and Export Selected Tile writes it"

vclick 446 106 # OBJ Palette
sleep 1
shot tiles-obj.png
diff=$(region_diff tiles-obj.png 256 384 8 119 ref_tiles.bmp 200%)
[ "$diff" -gt 10000 ] || fail "OBJ Palette did not recolour the sheet ($diff pixels, tiles-obj.png)"
sleep 1
shot tiles-obj-later.png
[ "$(compare -metric AE tiles-obj.png tiles-obj-later.png null: 2>&1 | cut -d' ' -f1)" -lt 2000 ] ||
  fail "the OBJ Palette switch did not stay on (tiles-obj-later.png)"
echo "ok: OBJ Palette stays ticked and colours the sheet with object palettes"

# --- Sprites -------------------------------------------------------------------------
tab 90
shot sprites.png
vclick 100 548 # Export Sprite Sheet (BMP), below the table that fills the window
wait_log "[ASSET] Saved sprite sheet to ${dir}sprite_sheet.bmp"
same_file sprite_sheet.bmp ref_sprites.bmp
[ "$(stat -c %s sprite_sheet.bmp)" = 20534 ] || fail "the 8 x 16 sprite sheet is not 20534 bytes"
echo "ok: the Sprites tab exports gbrun's sprite sheet"

# --- Palettes ------------------------------------------------------------------------
tab 285
shot palettes.png
# Background colour 0 is pure blue (RGB555 0x7C00).
colour=$(convert palettes.png -format "%[pixel:p{$((FX + 60)),$((FY + 82))}]" info:)
case "$colour" in *"(0,0,255)"* | blue) ;; *) fail "BGP0 colour 0 shows $colour (palettes.png)" ;; esac
echo "ok: the Palettes tab shows the colour RAM"

# --- Audio ---------------------------------------------------------------------------
tab 222
vclick 86 378  # Start Recording (WAV)
wait_log "[ASSET] Recording started: ${dir}recording-"
recording=$(ls recording-*.wav | head -n 1)
[ -n "$recording" ] || fail "no recording-YYYYMMDD-HHMMSS.wav"
sleep 3
shot audio.png
vclick 86 401  # Stop Recording
wait_log "[ASSET] Recording stopped: "
size=$(stat -c %s "$recording")
data=$(od -An -tu4 -j40 -N4 "$recording" | tr -d ' ')
[ "$data" -gt 44100 ] && [ $((size - 44)) = "$data" ] || fail "$recording: $size bytes, header says $data"
# A square wave's harmonics mislead SoX's estimate; filter them off first.
pitch=$(sox "$recording" -n remix 1 trim 0.1 highpass 200 lowpass 1200 lowpass 1200 stat 2>&1 |
  awk '/Rough/ { print $3 }')
[ -n "$pitch" ] && [ "$pitch" -ge 990 ] && [ "$pitch" -le 1060 ] || fail "the recorded tone is at $pitch Hz, not 1024"
echo "ok: the Audio tab records the tone at $pitch Hz"

# --- Tilemaps ------------------------------------------------------------------------
tab 160
vclick 18 83  # Show Viewport off: the map alone
sleep 0.5
shot tilemaps.png
diff=$(region_diff tilemaps.png 256 256 8 113 ref_bg.bmp 100%)
[ "$diff" = 0 ] || fail "the background map differs from gbrun's in $diff pixels (tilemaps.png)"
vclick 18 83  # and on again
sleep 0.5
shot tilemaps-viewport.png
# SCX 200: the outline runs past the map's right edge (x 8 + 256).
red=$(convert tilemaps-viewport.png -crop 2x60+$((FX + 365))+$((FY + 140)) +repage -format '%[fx:mean.r-mean.g]' info:)
awk -v r="$red" 'BEGIN { exit !(r > 0.5) }' || fail "no viewport outline past the map's edge (tilemaps-viewport.png)"
echo "ok: the Tilemaps tab shows gbrun's background map and the viewport past its edge"

geometry
xdotool mousemove $((WX + FX + 240)) $((WY + FY + 340))
for _ in $(seq 10); do xdotool click 5; sleep 0.1; done
sleep 0.5
shot tilemaps-bottom.png
vclick 77 583
wait_log "[ASSET] Saved BG map to ${dir}bg_map.bmp"
vclick 245 583
wait_log "[ASSET] Saved Window map to ${dir}win_map.bmp"
same_file bg_map.bmp ref_bg.bmp
same_file win_map.bmp ref_win.bmp
echo "ok: both map exports equal gbrun's"

quit_player
echo "e2e asset viewer passed"
