#!/usr/bin/env bash
# Starts the program under a virtual X server, loads the bundled sample farm
# catalogue and writes a PNG of the filled window with the address box's
# (Qt-supplied) edit menu open.
#   tools/screenshot_window.sh [program] [output.png]
# Needs Xvfb, xdotool and ImageMagick's import (tools/install_packages.sh).
#
# The program's compiled-in address is not used: the script serves
# resources/samples/ on a free port of 127.0.0.1 (tools/sample_server.py) and
# types that address into the address box before clicking "获取农场". It fails,
# and writes no picture, when the window never appears, the catalogue is never
# asked for or the program has ended before the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
source tools/lib.sh
program=$(realpath "${1:-build/app/VelkorHelp}")
output=$(realpath -m "${2:-docs/window.png}")
mkdir -p "$(dirname "$output")"

if [[ ! -x "$program" ]]; then
    echo "no program at $program; build the VelkorHelp target first" >&2
    exit 1
fi

work=$(mktemp -d)
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT

start_sample_server "$work"
farm_path=/happyfarm/data/data_zh_CN_v_252.xml
start_display

start_program "$program" "$work/program.log"

xdotool mousemove --window "$program_window" "${address_box_point[@]}" click --repeat 3 --delay 80 1
xdotool key --window "$program_window" ctrl+a
xdotool type --window "$program_window" --delay 5 "$sample_base$farm_path"
xdotool mousemove --window "$program_window" "${farm_button_point[@]}" click 1
if ! wait_for 20 sample_requested "$work" "$farm_path"; then
    echo "the program never asked for the farm catalogue at $sample_base$farm_path" >&2
    exit 1
fi
# The list fills within moments of the download.
sleep 2
# The edit menu, opened at the end of the address box so that the ID column
# stays in view.
xdotool mousemove --window "$program_window" "${address_box_end_point[@]}" click 3
sleep 1
if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "the program ended before its picture; its output:" >&2
    cat "$work/program.log" >&2
    exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$program_window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output"
echo "wrote $output"
