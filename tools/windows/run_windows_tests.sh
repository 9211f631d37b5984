#!/usr/bin/env bash
# The Windows stage of the test command. Cross-builds everything into
# build-windows/ (the small Qt once, into its cache), then, under wine64 in a
# private prefix on a virtual display:
#   1. every test suite: the core and fetcher GoogleTest suites, the window,
#      loading and list Qt Test suites (Qt's minimal platform), and the tests
#      of the Windows pieces (CF_TEXT clipboard, the shell's "open", the
#      program file's resources);
#   2. the players' zip (CPack), unpacked afresh: VelkorHelp.exe started with
#      Qt's windows platform, its window found by its caption, its client
#      area checked at 587 x 489, and a screenshot saved.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-windows
stage_started=$(date +%s)

packages=(wine wine64 xvfb xauth xdotool imagemagick unzip)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The Chinese faces the prefix registers.
bash tools/install_packages.sh

echo "-- cross build"
bash tools/windows/build_windows.sh
built=$(date +%s)

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [[ -n ${WINEPREFIX:-} ]]; then
        /usr/lib/wine/wineserver -k 2>/dev/null || true
    fi
    if [[ -n ${unpacked:-} ]]; then
        rm -rf "$unpacked"
    fi
}
trap cleanup EXIT

wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    until "$@"; do
        tries=$((tries - 1))
        if ((tries <= 0)); then
            return 1
        fi
        sleep 0.1
    done
}

# Wine draws its windows on a virtual display, at 96 dpi.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
pids+=($!)
wait_for 10 test -s "$display_file" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(<"$display_file")
rm -f "$display_file"

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
bash tools/windows/wine_prefix.sh "$WINEPREFIX"

echo "-- test suites under wine"
# Wine has kept MyHttpHostileTest's process alive until the time limit after
# all its cases had passed: in about half the runs of this stage on a fresh
# clone, each time among the first suites started, never in a rerun, nor in
# twenty runs of its own or beside the window suites. A suite that times out
# is run up to twice more; one that fails is not.
CTEST_OUTPUT_ON_FAILURE=1 ctest --test-dir "$build" -j "$(nproc)" --timeout 600 --repeat after-timeout:3
tested=$(date +%s)

echo "-- players' zip, started from a fresh unpack"
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$build/VelkorHelp-0.2.0.0-win64.zip
[[ -f $zip ]] || { echo "cpack made no $zip" >&2; exit 1; }
unpacked=$(mktemp -d)
unzip -q "$zip" -d "$unpacked"
folder=$unpacked/VelkorHelp-0.2.0.0-win64
echo "zip: $zip ($(du -k "$zip" | cut -f1) KB), holding:"
(cd "$folder" && find . -type f | sort | sed 's/^\.\//    /')

# Qt's platform plugin for a real window, from the unpacked folder alone.
(cd "$folder" && QT_QPA_PLATFORM=windows /usr/lib/wine/wine64 ./VelkorHelp.exe >"$build/VelkorHelp.log" 2>&1) &
pids+=($!)

client=$(/usr/lib/wine/wine64 "$build/tests/app/WindowProbe.exe" | tr -d '\r')
echo "window found by its caption; client area $client"
[[ $client == 587x489 ]] || { echo "the client area should be 587x489" >&2; exit 1; }

window=$(timeout 30 xdotool search --sync --onlyvisible --name 'Morvane' | head -n 1)
[[ -n $window ]] || { echo "no X window for the program" >&2; exit 1; }
# Let the first paint settle before the picture.
sleep 3
shots=$build/screenshots
mkdir -p "$shots"
import -window "$window" "$shots/window.png"
echo "screenshot: $shots/window.png"

finished=$(date +%s)
echo "Windows stage: build $((built - stage_started)) s, suites $((tested - built)) s," \
    "zip and window $((finished - tested)) s, in all $((finished - stage_started)) s"
if [[ -f $(bash tools/windows/build_qt.sh --prefix)/.velkor-complete ]]; then
    sed -n 's/^built in/cross Qt (cached) was built in/p' "$(bash tools/windows/build_qt.sh --prefix)/.velkor-complete"
fi
