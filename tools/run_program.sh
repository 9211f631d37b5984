#!/usr/bin/env bash
# Builds the program against the bundled sample catalogues and starts it.
#
# The sample server (tools/sample_server.py) serves resources/samples/ on a
# free port of 127.0.0.1, and the program is built in build-run/ with its farm
# and pasture addresses pointing there. The server stops when the program ends.
#
# With a display ($DISPLAY set) the program simply runs until it is closed.
# Without one it runs under Xvfb, loads the farm and then the pasture catalogue
# by clicking "获取农场" and "获取牧场", writes screenshots of the filled window
# to build-run/screenshot-farm.png and build-run/screenshot-pasture.png, closes
# the window and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-run

# shellcheck source=lib.sh
source tools/lib.sh
bash tools/install_packages.sh
trap stop_started EXIT

mkdir -p "$build"
start_sample_server "$build"
echo "sample catalogues served at $sample_base"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_WITH_BENCH=OFF \
    -DVELKOR_FARM_ADDRESS="$sample_base/happyfarm/data/data_zh_CN_v_252.xml" \
    -DVELKOR_PASTURE_ADDRESS="$sample_base/mcitem.txt"
cmake --build "$build" --target VelkorHelp -j 2
program=$build/app/VelkorHelp

if [[ -n "${DISPLAY:-}" ]]; then
    "$program" &
    started_pids+=($!)
    wait "${started_pids[-1]}"
    exit 0
fi

# No display: a virtual one, driven by xdotool.
start_display
start_program "$program" "$build/program.log"

# click_and_wait <x> <y> <path> <screenshot>: clicks a load button and waits
# for its request and the filled list.
click_and_wait() {
    local x=$1 y=$2 path=$3 shot=$4
    local before
    before=$(sample_requests "$build" "$path")
    xdotool mousemove --window "$program_window" "$x" "$y" click 1
    wait_for 20 sample_requested "$build" "$path" "$before" || { echo "no request for $path" >&2; exit 1; }
    # The list fills within moments of the download; give it time to paint.
    sleep 2
    import -window "$program_window" "$shot"
    echo "screenshot: $shot"
}
click_and_wait "${farm_button_point[@]}" /happyfarm/data/data_zh_CN_v_252.xml "$build/screenshot-farm.png"
click_and_wait "${pasture_button_point[@]}" /mcitem.txt "$build/screenshot-pasture.png"

close_window "$program_window"
if wait_for 10 bash -c "! kill -0 $program_pid 2>/dev/null"; then
    wait "$program_pid" && status=0 || status=$?
    echo "the program ended with exit code $status"
else
    echo "the program did not end after its window was closed" >&2
    exit 1
fi
