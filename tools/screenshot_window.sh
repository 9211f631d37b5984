#!/usr/bin/env bash
# Starts the program under a virtual X server, loads the bundled sample farm
# catalogue and writes a PNG of the filled window with the address box's
# (Qt-supplied) edit menu open.
#   tools/screenshot_window.sh [program] [output.png]
# Needs xvfb-run, xdotool and ImageMagick's import (tools/install_packages.sh).
#
# The program's compiled-in address is not used: the script serves
# resources/samples/ on a free port of 127.0.0.1 (tools/sample_server.py) and
# types that address into the address box before clicking "获取农场".
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/VelkorHelp}")
output=$(realpath -m "${2:-docs/window.png}")
mkdir -p "$(dirname "$output")"

if [[ ! -x "$program" ]]; then
    echo "no program at $program; build the VelkorHelp target first" >&2
    exit 1
fi

work=$(mktemp -d)
server_pid=
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

python3 tools/sample_server.py --port-file "$work/port" >/dev/null 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/port" ]] && break
    sleep 0.1
done
[[ -s "$work/port" ]] || { echo "the sample server did not start" >&2; exit 1; }

export PROGRAM=$program OUTPUT=$output SERVER_LOG=$work/server.log
export FARM_ADDRESS=http://127.0.0.1:$(<"$work/port")/happyfarm/data/data_zh_CN_v_252.xml
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
    set -euo pipefail
    "$PROGRAM" &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "Morvane" | head -n 1)
    sleep 1
    # Controls sit on the tab page, which starts at 2,2 below its 18-pixel tab
    # strip: the address box at 4,22 (351 x 20), "获取农场" at 362,18 (61 x 25).
    xdotool mousemove --window "$window" 100 52 click --repeat 3 --delay 80 1
    xdotool key --window "$window" ctrl+a
    xdotool type --window "$window" --delay 5 "$FARM_ADDRESS"
    xdotool mousemove --window "$window" 394 50 click 1
    for _ in $(seq 200); do
        grep -q "GET /happyfarm/" "$SERVER_LOG" && break
        sleep 0.1
    done
    # The list fills within moments of the download.
    sleep 2
    # The edit menu, opened at the end of the address box so that the ID
    # column stays in view.
    xdotool mousemove --window "$window" 330 52 click 3
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUTPUT"
'
echo "wrote $output"
