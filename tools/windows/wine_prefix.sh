#!/usr/bin/env bash
# Makes a private wine prefix ready for the Windows programs, with its wine
# server running:
#   wine_prefix.sh [--persistent] <prefix folder>
#
# A fresh prefix is initialised and then waited for (wineserver -w): a window
# opened before that first start has settled paints black. The Chinese faces
# of resources/font-packages.txt are registered in the prefix, the Song face
# first and the Hei face after it, and "宋体"/"SimSun" are mapped to the first
# of them through the font substitutes, as a Chinese Windows maps them to its
# own 宋体. A stamp file marks a finished prefix.
#
# Then, unless it runs already, the prefix's wine server is started with its
# system processes, with no streams of the caller's. The program that starts
# the server hands its standard streams on to the server and to the system
# processes wine starts with it (services.exe, winedevice.exe, plugplay.exe,
# svchost.exe, rpcss.exe), and they keep them for as long as the server lives.
# Started by a test, they would keep its output pipe open, and CTest counts a
# test as done only when that pipe closes: the suite that happened to start
# the server would last until the last suite beside it had ended. The server
# stays 10 s after the last program has ended, or with --persistent until
# `wineserver -k`.
#
# Several callers at once take turns: the first makes the prefix and starts
# the server, the others find both ready.
set -euo pipefail

persistent=0
if [[ ${1:-} == --persistent ]]; then
    persistent=1
    shift
fi
prefix=$(realpath -m "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib.sh
source "$here/../lib.sh"
# The stamp names this script's version, the library's and the font list's: a
# prefix made by another is made anew.
stamp=$prefix/.velkor-ready-$(cat "${BASH_SOURCE[0]}" "$here/../lib.sh" "$velkor_font_list" | sha256sum | cut -c1-12)

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

mkdir -p "$(dirname "$prefix")"
exec 8>"$prefix.lock"
flock 8

# Wine sizes a glyph by its outline but draws a face's bitmap strike at the
# sizes it has one: AR PL UMing's 12-pixel strike draws a colon 6 x 12 pixels
# from its top left while the outline measures it 3 x 5 near the baseline, so
# a program that places glyphs by those measures (Qt does) shows colons,
# periods and most digits cut away. The prefix gets the faces without their
# strikes: drawn from the outlines at every size, each glyph is drawn where
# it is measured.
outline_copy() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
from fontTools.ttLib import TTCollection, TTFont

source, copy = sys.argv[1], sys.argv[2]
fonts = TTCollection(source, lazy=True) if source.endswith(".ttc") else TTFont(source, lazy=True)
faces = fonts.fonts if isinstance(fonts, TTCollection) else [fonts]
strikes = ("EBDT", "EBLC", "EBSC", "bdat", "bloc", "BDF ")
if not any(tag in face for face in faces for tag in strikes):
    sys.exit(3)
for face in faces:
    for tag in strikes:
        if tag in face:
            del face[tag]
fonts.save(copy)
PY
}

make_prefix() {
    if [[ -d $prefix ]]; then
        "$wineserver" -k 2>/dev/null || true
        rm -rf "$prefix"
    fi
    mkdir -p "$prefix"
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 8>&-
    "$wineserver" -w

    /usr/bin/python3 -c 'import fontTools' 2>/dev/null ||
        { echo "wine_prefix: Debian's python3-fonttools is missing (run_windows_tests.sh installs it)" >&2; exit 1; }
    local fonts_dir=$prefix/drive_c/windows/Fonts
    mkdir -p "$fonts_dir"
    registry=$(mktemp)
    trap 'rm -f "$registry" "$registry.utf16"' EXIT
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
    } >"$registry"
    local package file face status first_face=
    for package in "${velkor_font_packages[@]}"; do
        package_installed "$package" || continue
        while IFS= read -r file; do
            [[ -f $file ]] || continue
            face=$(fc-query -f '%{family[0]}\n' "$file" | head -n1)
            [[ -n $face ]] || continue
            status=0
            outline_copy "$file" "$fonts_dir/$(basename "$file")" || status=$?
            case $status in
                0) echo "wine prefix: registered $face ($package), its bitmap strikes left out" ;;
                3) ln -sf "$file" "$fonts_dir/$(basename "$file")"
                   echo "wine prefix: registered $face ($package)" ;;
                *) echo "wine_prefix: no outline copy of $file" >&2; exit 1 ;;
            esac
            printf '"%s (TrueType)"="%s"\r\n' "$face" "$(basename "$file")" >>"$registry"
            [[ -n $first_face ]] || first_face=$face
        done < <(dpkg -L "$package" | grep -E '\.(ttf|ttc|otf)$')
    done
    if [[ -z $first_face ]]; then
        echo "no Chinese font package of $velkor_font_list is installed" >&2
        exit 1
    fi
    {
        printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
        printf '"宋体"="%s"\r\n"SimSun"="%s"\r\n' "$first_face" "$first_face"
        # Keyboard cues off, as Windows ships: focus rectangles and access-key
        # underlines stay hidden until the keyboard is used. Wine shows them always.
        printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n'
        printf '"UserPreferencesMask"=hex:10,00,02,80,12,00,00,00\r\n'
    } >>"$registry"
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$registry"; } >"$registry.utf16"
    # Wine's drive Z: is the root of the file system.
    "$wine" regedit /S "Z:${registry//\//\\}.utf16" </dev/null >/dev/null 2>&1 8>&-
    "$wineserver" -w
    echo "wine prefix: 宋体 and SimSun stand for $first_face"
    touch "$stamp"
}

[[ -f $stamp ]] || make_prefix

# wineserver ends at once with status 2 when the prefix's server runs already.
# A fresh one daemonises and returns once it accepts programs; wineboot then
# starts the system processes and returns once they are up.
linger=-p10
((persistent)) && linger=-p
status=0
"$wineserver" "$linger" </dev/null >/dev/null 2>&1 8>&- || status=$?
case $status in
    0) "$wine" wineboot </dev/null >/dev/null 2>&1 8>&- ;;
    2) ;;
    *) echo "wine_prefix: wineserver did not start (status $status)" >&2; exit 1 ;;
esac
