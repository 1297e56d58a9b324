#!/usr/bin/env bash
# `cmake --install` of a built tree into a temporary root: exactly the
# expected files, a desktop entry and AppStream metainfo that Debian's
# validators accept, man pages that render, icons of the sizes their folders
# say, and programs that run from there.
#
#   test_install_tree.sh BUILD_DIR WORK_DIR
#
# Exit 77 (skipped) when desktop-file-validate, appstreamcli or man is missing.
set -euo pipefail
build=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr=$work/root/usr
id=org.quarnel.Quarnel

expected=(
  bin/gbsecret
  bin/quarnel
  "share/applications/$id.desktop"
  share/doc/quarnel/LICENSE
  share/doc/quarnel/THIRD_PARTY_NOTICES.txt
  share/man/man6/gbsecret.6.gz
  share/man/man6/quarnel.6.gz
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
)
for size in 16 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$work/root" && find . ! -type d | sed 's|^\./usr/||' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
echo "ok: $(printf '%s\n' "${expected[@]}" | wc -l) files installed, and nothing else"

desktop="$usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
for line in 'Exec=quarnel %f' 'Categories=Game;Emulator;' "Icon=$id" \
            'MimeType=application/x-gameboy-color-rom;application/x-gameboy-rom;'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli refused the metainfo"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch the desktop entry"
echo "ok: the desktop entry and the metainfo validate"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for page in quarnel gbsecret; do
  file="$usr/share/man/man6/$page.6.gz"
  text=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$file" 2>"$work/$page.man.err") || fail "man could not render $page.6"
  [ ! -s "$work/$page.man.err" ] || fail "man warned about $page.6: $(cat "$work/$page.man.err")"
  grep -q "^NAME" <<<"$text" && grep -qE "^ +$page +- " <<<"$text" || fail "$page.6 has no NAME section"
  grep -q "Quarnel Portable $version" <<<"$text" || fail "$page.6 does not carry version $version"
done
echo "ok: both man pages render without warnings"

# A PNG's width and height are big-endian words at bytes 16 and 20.
for size in 16 32 48 64 128 256; do
  read -r w h < <(od -An -tu1 -j16 -N8 "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" |
                  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"
echo "ok: icons of the right sizes"

[ "$("$usr/bin/quarnel" --version)" = "quarnel $version" ] || fail "the installed quarnel does not run"
printf 'not a game' >"$work/other.gbc"
status=0
SDL_VIDEODRIVER=dummy "$usr/bin/quarnel" "$work/other.gbc" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "the installed quarnel took another file (status $status)"
"$usr/bin/gbsecret" check 'r#?(t 2#%G{club} F=R{up}Y' | grep -qx 'kind: ring' || fail "the installed gbsecret does not run"
echo "ok: the installed programs run"
