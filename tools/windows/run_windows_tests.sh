#!/usr/bin/env bash
# The Windows stage of the test command. Cross-builds everything into
# build-windows/ (the small Qt once, into its cache), then, under wine64 in a
# private prefix on a virtual display:
#   0. a check that a suite is done when its program ends, though it started
#      wine's server and another wine program lives on (check_wine_pipes.sh);
#   1. every test suite, each within its own time limit and with the
#      prefix's server started before them (wine_prefix.sh says why): the
#      core and fetcher GoogleTest suites, the window, loading and list Qt
#      Test suites (Qt's minimal platform), and the tests of the Windows
#      pieces (CF_TEXT clipboard, the shell's "open", the program file's
#      resources);
#   2. the players' zip (CPack), unpacked afresh: velkor-catalogue.exe and
#      说明.txt beside the program, the licences in licenses\, the command's
#      help from the folder alone;
#      VelkorHelp.exe started with Qt's windows platform, its window found by
#      its caption and its client area checked at 587 x 489 (WindowProbe.cpp),
#      and a screenshot saved.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-windows
stage_started=$(date +%s)
# shellcheck source=../lib.sh
source tools/lib.sh

# wine and the display for the programs; Debian's fontTools for the prefix's
# faces (wine_prefix.sh); the Chinese faces themselves.
ensure_packages wine wine64 xvfb xdotool imagemagick unzip python3-fonttools "${velkor_font_packages[@]}"

echo "-- cross build"
bash tools/windows/build_windows.sh
# The probe that measures the started program's window (WindowProbe.cpp).
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -static \
    -o "$build/WindowProbe.exe" tools/windows/WindowProbe.cpp
built=$(date +%s)

cleanup() {
    stop_started
    if [[ -n ${WINEPREFIX:-} ]]; then
        /usr/lib/wine/wineserver -k 2>/dev/null || true
    fi
    if [[ -n ${unpacked:-} ]]; then
        rm -rf "$unpacked"
    fi
}
trap cleanup EXIT

# Wine draws its windows on a virtual display, at 96 dpi.
start_display

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

echo "-- check: a suite that starts wine's server is done when its program ends"
bash tools/windows/check_wine_pipes.sh "$WINEPREFIX"
checked=$(date +%s)

echo "-- test suites under wine"
# The server and its system processes first, with no streams of any suite's,
# kept until the stage ends (see wine_prefix.sh); each suite has the time
# limit its CMake file gives it.
bash tools/windows/wine_prefix.sh --persistent "$WINEPREFIX"
CTEST_OUTPUT_ON_FAILURE=1 ctest --test-dir "$build" -j "$(nproc)"
tested=$(date +%s)

echo "-- players' zip, started from a fresh unpack"
rm -f "$build"/VelkorHelp-*-win64.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(find "$build" -maxdepth 1 -name 'VelkorHelp-*-win64.zip' | head -n 1)
[[ -n $zip ]] || { echo "cpack made no VelkorHelp-*-win64.zip in $build" >&2; exit 1; }
unpacked=$(mktemp -d)
unzip -q "$zip" -d "$unpacked"
# The zip unpacks to one folder of its own name.
folder=$unpacked/$(basename "$zip" .zip)
[[ -f $folder/VelkorHelp.exe ]] || { echo "$zip holds no $(basename "$folder")/VelkorHelp.exe" >&2; exit 1; }
echo "zip: $zip ($(du -k "$zip" | cut -f1) KB), holding:"
(cd "$folder" && find . -type f | sort | sed 's/^\.\//    /')

# The command and the read-me beside the program; the command starts from the
# folder alone (its DLLs are the program's) and answers in UTF-8 to a pipe.
for file in velkor-catalogue.exe 说明.txt; do
    [[ -f $folder/$file ]] || { echo "the zip has no $file beside VelkorHelp.exe" >&2; exit 1; }
done
# Each licence the zip must carry, by a line of its text: the project's, Qt's
# with the note on its source and build, the mingw runtime's, and those of
# the libraries compiled in.
while read -r file text; do
    grep -Fqi -- "$text" "$folder/licenses/$file" 2>/dev/null ||
        { echo "the zip's licenses/$file is missing or does not hold \"$text\"" >&2; exit 1; }
done <<'EOF'
VelkorHelp-LICENSE.txt Permission is hereby granted, free of charge
Qt-LGPL-3.0.txt GNU LESSER GENERAL PUBLIC LICENSE
Qt-GPL-3.0.txt GNU GENERAL PUBLIC LICENSE
Qt-copyright.txt Upstream-Name: qtbase
Qt.txt apt-get source qt6-base=
mingw-w64-gcc-runtime.txt GCC RUNTIME LIBRARY EXCEPTION
mingw-w64-winpthreads.txt winpthreads
Boost-BSL-1.0.txt Boost Software License - Version 1.0
zlib.txt Jean-loup Gailly
EOF
# The note names each option the cross Qt is configured with.
while read -r option; do
    grep -Fq -- "$option" "$folder/licenses/Qt.txt" ||
        { echo "the zip's licenses/Qt.txt does not name Qt's configure option $option" >&2; exit 1; }
done < <(bash tools/windows/build_qt.sh --configure-options)
echo "the zip carries its licences in licenses\\"
help=$(cd "$folder" && /usr/lib/wine/wine64 ./velkor-catalogue.exe --help </dev/null 2>&1) || true
[[ $help == *'用法 / Usage:'* ]] || { echo "velkor-catalogue.exe from the zip gave no help: $help" >&2; exit 1; }
echo "velkor-catalogue.exe from the zip answers --help"

# Qt's platform plugin for a real window, from the unpacked folder alone.
(cd "$folder" && QT_QPA_PLATFORM=windows /usr/lib/wine/wine64 ./VelkorHelp.exe >"$build/VelkorHelp.log" 2>&1) &
started_pids+=($!)

client=$(/usr/lib/wine/wine64 "$build/WindowProbe.exe" | tr -d '\r')
echo "window found by its caption; client area $client"
[[ $client == 587x489 ]] || { echo "the client area should be 587x489" >&2; exit 1; }

window=$(find_window "$velkor_window_caption")
# Let the first paint settle before the picture.
sleep 3
shots=$build/screenshots
mkdir -p "$shots"
import -window "$window" "$shots/window.png"
echo "screenshot: $shots/window.png"

finished=$(date +%s)
echo "Windows stage: build $((built - stage_started)) s, check $((checked - built)) s, suites $((tested - checked)) s," \
    "zip and window $((finished - tested)) s, in all $((finished - stage_started)) s"
if [[ -f $(bash tools/windows/build_qt.sh --prefix)/.velkor-complete ]]; then
    sed -n 's/^built in/cross Qt (cached) was built in/p' "$(bash tools/windows/build_qt.sh --prefix)/.velkor-complete"
fi
