#!/usr/bin/env bash
# The Windows package under Wine on a virtual display, beside the Linux build:
#   - the zip holds the four programs, the licence, the notices, the licence
#     folder and the README, and nothing else;
#   - gbrun.exe passes cpu_instrs and prints the Linux gbrun's frame hashes;
#   - gbsecret.exe makes a secret and reads it back as the Linux one does;
#   - quarnel.exe refuses a wrong ROM in a message box, with the Linux
#     player's text on standard error and status 2;
#   - quarnel-dev.exe shows the Linux player's picture, quits through
#     File > Quit with status 0 and writes its side files beside itself.
# Every file is in folders and under names outside ASCII.
#
#   e2e_wine.sh PACKAGE_ZIP LINUX_BUILD_DIR TESTROMS_DIR WORK_DIR [WINDOWS_TESTS]
#
# WINDOWS_TESTS, the Windows build's GoogleTest program (windows_tests.exe),
# runs first, in the folder named outside ASCII.
#
# The Wine prefix lives in $WINEPREFIX, by default in the cache folder that
# scripts/build-windows.sh uses. Exit 77 (skipped) when Wine, Xvfb, xdotool,
# ImageMagick or the test ROMs are missing.
set -u
zip=$(realpath "$1") linux=$(realpath "$2") roms=$(realpath "$3") work=$(realpath -m "$4") unit_tests=${5:+$(realpath "$5")}
here=$(cd "$(dirname "$0")" && pwd)
cpu_instrs=$roms/blargg/cpu_instrs/cpu_instrs.gb
special=$roms/blargg/cpu_instrs/individual/01-special.gb
dev_title="Oracle of Seasons (development build)"

. "$here/../platform/xvfb_session.sh"
xvfb_require_tools
wine=/usr/lib/wine/wine64
for need in "$wine" "$cpu_instrs" "$special" "$linux/gbrun" "$linux/gbsecret" "$linux/quarnel" "$linux/quarnel-dev"; do
  [ -e "$need" ] || { echo "skipped: $need not found"; exit 77; }
done

# Wine reads and writes Unix file names as UTF-8 in this locale.
export LC_ALL=C.UTF-8
export WINEPREFIX=${WINEPREFIX:-${QUARNEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarnel-windows}/wineprefix}
# No debug chatter, and no offer to install Mono or Gecko.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=dummy

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
run_wine() { "$wine" "$@"; }

# --- The zip ---------------------------------------------------------------------
name=$(basename "$zip" .zip)
expected="$name/
$name/LICENSE.txt
$name/README.txt
$name/THIRD_PARTY_NOTICES.txt
$name/gbrun.exe
$name/gbsecret.exe
$name/licenses/
$name/licenses/gcc-runtime.txt
$name/licenses/libpng1.6.txt
$name/licenses/libsamplerate.txt
$name/licenses/libsdl2.txt
$name/licenses/libzstd.txt
$name/licenses/mingw-w64.txt
$name/licenses/zlib.txt
$name/quarnel-dev.exe
$name/quarnel.exe"
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "the zip holds
$listed
expected
$expected"
for library in SDL2 "Dear ImGui" Zstandard libpng libsamplerate DejaVu zlib MinGW-w64; do
  unzip -p "$zip" "$name/THIRD_PARTY_NOTICES.txt" | grep -q "$library" || fail "the notices do not name $library"
done
unzip -p "$zip" "$name/README.txt" | grep -q '%APPDATA%\\quarnel' || fail "the README does not name %APPDATA%\\quarnel"
# The folder name holds letters from outside ASCII, so every program below
# opens its files through UTF-8 paths.
pkg="$work/Spiel-Ærø-ゲーム"
mkdir -p "$pkg"
unzip -q "$zip" -d "$pkg"
pkg=$pkg/$name
# Self-contained: the programs load only DLLs that every Windows has.
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
  system_dlls='^(advapi32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|setupapi|shell32|user32|version|winmm)\.dll$'
  for exe in "$pkg"/*.exe; do
    others=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls")
    [ -z "$others" ] || fail "$(basename "$exe") needs DLLs outside Windows: $others"
  done
fi
echo "ok: the zip holds the programs, licence, notices and README, and nothing else"

# A fresh machine makes its Wine prefix once (about a minute).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  DISPLAY= run_wine wineboot --init >wineboot.log 2>&1 || fail "wineboot failed: $(tail -n 3 wineboot.log)"
fi

# --- The UTF-8 path tests as a Windows program ---------------------------------------
if [ -n "$unit_tests" ]; then
  cp "$unit_tests" "$pkg/../"
  (cd "$pkg/.." && run_wine ./"$(basename "$unit_tests")" --gtest_brief=1) >unit-tests.log 2>&1 ||
    fail "the Windows unit tests failed: $(tr -d '\r' <unit-tests.log | tail -n 30)"
  tr -d '\r' <unit-tests.log | tail -n 3
  echo "ok: the UTF-8 path tests pass as a Windows program"
fi

# --- gbrun.exe ---------------------------------------------------------------------
cp "$cpu_instrs" "$pkg/cpu_instrs-ü.gb"
cp "$special" "$pkg/01-special-ü.gb"
cd "$pkg" || exit 1
out=$(run_wine ./gbrun.exe --quiet --until-verdict --seconds 60 cpu_instrs-ü.gb 2>>gbrun.err | tr -d '\r')
printf '%s\n' "$out" | grep -qx 'verdict: pass' || fail "gbrun.exe did not pass cpu_instrs: $out"
echo "ok: gbrun.exe passes cpu_instrs"

for args in "--frames 600 01-special-ü.gb" "--frames 2000 cpu_instrs-ü.gb"; do
  # shellcheck disable=SC2086
  windows=$(run_wine ./gbrun.exe --quiet --hash $args 2>>gbrun.err | tr -d '\r' | grep '^hash:')
  # shellcheck disable=SC2086
  native=$("$linux/gbrun" --quiet --hash $args 2>>gbrun.err | grep '^hash:')
  [ -n "$native" ] && [ "$windows" = "$native" ] || fail "gbrun.exe $args printed '$windows', the Linux gbrun '$native'"
done
echo "ok: gbrun.exe prints the Linux gbrun's frame hashes ($native)"

# --- gbsecret.exe --------------------------------------------------------------------
secret_args=(ring --id 21437 --rings 0x8000000000000421)
made=$(run_wine ./gbsecret.exe "${secret_args[@]}" | tr -d '\r')
[ "$made" = "$("$linux/gbsecret" "${secret_args[@]}")" ] || fail "gbsecret.exe made '$made', unlike the Linux gbsecret"
words=$(printf '%s\n' "$made" | sed -n 2p)
read_back=$(run_wine ./gbsecret.exe check "$words" | tr -d '\r')
printf '%s\n' "$read_back" | grep -q 21437 || fail "gbsecret.exe check '$words' read: $read_back"
[ "$read_back" = "$("$linux/gbsecret" check "$words")" ] || fail "gbsecret.exe check differs from the Linux one: $read_back"
echo "ok: gbsecret.exe makes a ring secret and reads it back"

# --- quarnel.exe refuses a wrong ROM ---------------------------------------------------
# Wine's server outlives the programs above for a few seconds, with their
# (lack of a) display: a program joining it could open no window. End it first.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true
xvfb_start
head -c 1048576 /dev/zero >"wrong-ROM-ü.gbc"
DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=dummy "$linux/quarnel" --rom "wrong-ROM-ü.gbc" >/dev/null 2>linux-refusal.txt
linux_status=$?
run_wine ./quarnel.exe --rom "wrong-ROM-ü.gbc" >player.out 2>player.err &
app_pid=$!
# The refusal shows in a message box titled like the player's window; it
# waits for its OK.
xvfb_wait_window "Oracle of Seasons"
shot refusal-box.png
xdotool key Return
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" = 2 ] && [ "$linux_status" = 2 ] || fail "quarnel.exe ended with $status, the Linux player with $linux_status"
tr -d '\r' <player.err >windows-refusal.txt
grep -q 'Unsupported ROM: wrong-ROM-ü.gbc' windows-refusal.txt || fail "quarnel.exe said: $(cat windows-refusal.txt)"
cmp -s linux-refusal.txt windows-refusal.txt || fail "the refusal texts differ: $(diff linux-refusal.txt windows-refusal.txt)"
echo "ok: quarnel.exe refuses a wrong ROM in a message box, with status 2 and the Linux text"

# --- quarnel-dev.exe: picture, File > Quit, side files -------------------------------------
# The Linux player's picture of the same program, in the same size.
linux_dir="$work/linux-player"
mkdir -p "$linux_dir"
cp "$linux/quarnel-dev" "$linux_dir/"
echo "text_size 1" >"$linux_dir/bindings.cfg"
(cd "$linux_dir" && exec ./quarnel-dev --rom "$pkg/01-special-ü.gb" >player.out 2>player.err) &
app_pid=$!
xvfb_wait_window "$dev_title"
sleep 3  # the test program prints its result within the first second
shot linux-picture.png
quit_player "the Linux player"

echo "text_size 1" >bindings.cfg
rm -f window-size.cfg
run_wine ./quarnel-dev.exe --rom 01-special-ü.gb >player.out 2>player.err &
app_pid=$!
xvfb_wait_window "$dev_title"
diff_pixels=
for _ in $(seq 40); do
  shot windows-picture.png
  diff_pixels=$(compare -metric AE linux-picture.png windows-picture.png null: 2>&1 | cut -d' ' -f1)
  [ "$diff_pixels" = 0 ] && break
  sleep 0.5
done
[ "$diff_pixels" = 0 ] || fail "quarnel-dev.exe's window differs from the Linux player's in $diff_pixels pixels ($WW x $WH)"
echo "ok: quarnel-dev.exe shows the Linux player's picture (${WW}x${WH})"

xdotool key F1
sleep 1
file_quit
# Written in text mode: Windows line ends.
[ "$(tr -d '\r' <window-size.cfg 2>/dev/null)" = "480 432" ] ||
  fail "window-size.cfg beside quarnel-dev.exe holds '$(cat window-size.cfg 2>/dev/null)'"
tr -d '\r' <bindings.cfg | grep -qx 'scale 3' || fail "bindings.cfg beside quarnel-dev.exe was not written"
echo "ok: quarnel-dev.exe quits through File > Quit with status 0 and writes its side files beside itself"
