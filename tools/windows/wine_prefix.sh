#!/usr/bin/env bash
# Makes a private wine prefix ready for the Windows programs:
#   wine_prefix.sh <prefix folder>
#
# A fresh prefix is initialised and then waited for (wineserver -w): a window
# opened before that first start has settled paints black. The Chinese faces
# that tools/install_packages.sh installs are registered in the prefix, the
# Song face first and the Hei face after it, and "宋体"/"SimSun" are mapped to
# the first of them through the font substitutes, as a Chinese Windows maps
# them to its own 宋体. A stamp file marks a finished prefix; several callers
# at once wait for the first.
set -euo pipefail

prefix=$(realpath -m "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# The stamp names this script's version: a prefix made by another is made anew.
stamp=$prefix/.velkor-ready-$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)

[[ -f $stamp ]] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 8>"$prefix.lock"
flock 8
[[ -f $stamp ]] && exit 0
if [[ -d $prefix ]]; then
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
fi
mkdir -p "$prefix"

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

# The font packages the Linux build uses, Song (Ming) faces before Hei faces;
# Kai faces are handwriting styles and no stand-in for 宋体.
mapfile -t packages < <(grep -o 'fonts-[a-z0-9-]*' "$root/tools/install_packages.sh" | sort -u)
ordered=()
for package in "${packages[@]}"; do
    case $package in *arphic*kai*) ;; *arphic*) ordered+=("$package") ;; esac
done
for package in "${packages[@]}"; do
    case $package in *arphic*) ;; *) ordered+=("$package") ;; esac
done

fonts_dir=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts_dir"
registry=$(mktemp)
trap 'rm -f "$registry" "$registry.utf16"' EXIT
{
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
} >"$registry"
first_face=
for package in "${ordered[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || continue
    while IFS= read -r file; do
        [[ -f $file ]] || continue
        face=$(fc-query -f '%{family[0]}\n' "$file" | head -n1)
        [[ -n $face ]] || continue
        ln -sf "$file" "$fonts_dir/$(basename "$file")"
        printf '"%s (TrueType)"="%s"\r\n' "$face" "$(basename "$file")" >>"$registry"
        echo "wine prefix: registered $face ($package)"
        [[ -n $first_face ]] || first_face=$face
    done < <(dpkg -L "$package" | grep -E '\.(ttf|ttc|otf)$')
done
if [[ -z $first_face ]]; then
    echo "no Chinese font package from tools/install_packages.sh is installed" >&2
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
"$wine" regedit /S "$(WINEPREFIX=$prefix "$wine" winepath -w "$registry.utf16" 2>/dev/null)"
"$wineserver" -w
echo "wine prefix: 宋体 and SimSun stand for $first_face"
touch "$stamp"
