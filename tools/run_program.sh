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

bash tools/install_packages.sh

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# Polls until the command succeeds, for at most $1 seconds.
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

mkdir -p "$build"
port_file=$build/sample_server.port
server_log=$build/sample_server.log
rm -f "$port_file"
python3 tools/sample_server.py --port-file "$port_file" >/dev/null 2>"$server_log" &
pids+=($!)
wait_for 10 test -s "$port_file" || { echo "the sample server did not start" >&2; exit 1; }
port=$(<"$port_file")
base=http://127.0.0.1:$port
echo "sample catalogues served at $base"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_WITH_BENCH=OFF \
    -DVELKOR_FARM_ADDRESS="$base/happyfarm/data/data_zh_CN_v_252.xml" \
    -DVELKOR_PASTURE_ADDRESS="$base/mcitem.txt"
cmake --build "$build" --target VelkorHelp -j 2
program=$build/app/VelkorHelp

if [[ -n "${DISPLAY:-}" ]]; then
    "$program" &
    pids+=($!)
    wait "${pids[-1]}"
    exit 0
fi

# No display: a virtual one, driven by xdotool.
display_file=$build/xvfb.display
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
pids+=($!)
wait_for 10 test -s "$display_file" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(<"$display_file")

"$program" >"$build/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

window=$(timeout 30 xdotool search --sync --onlyvisible --name 'Morvane' | head -n 1)
[[ -n "$window" ]] || { echo "the program's window did not appear" >&2; exit 1; }
sleep 1

requests() { grep -c "GET $1 " "$server_log" || true; }

# The load buttons sit on the tab page (at 2,2 below the 18-pixel tab strip):
# "获取农场" at 362,18 and "获取牧场" at 428,18, each 61 x 25. Click their middles.
click_and_wait() {
    local x=$1 y=$2 path=$3 shot=$4
    local before
    before=$(requests "$path")
    xdotool mousemove --window "$window" "$x" "$y" click 1
    wait_for 20 test "$(requests "$path")" -gt "$before" || { echo "no request for $path" >&2; exit 1; }
    # The list fills within moments of the download; give it time to paint.
    sleep 2
    import -window "$window" "$shot"
    echo "screenshot: $shot"
}
click_and_wait $((2 + 362 + 30)) $((2 + 18 + 18 + 12)) /happyfarm/data/data_zh_CN_v_252.xml "$build/screenshot-farm.png"
click_and_wait $((2 + 428 + 30)) $((2 + 18 + 18 + 12)) /mcitem.txt "$build/screenshot-pasture.png"

# Close the window as a window manager would: WM_DELETE_WINDOW.
python3 - "$window" <<'PY'
import ctypes, ctypes.util, sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x11.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
PY

if wait_for 10 bash -c "! kill -0 $program_pid 2>/dev/null"; then
    wait "$program_pid" && status=0 || status=$?
    echo "the program ended with exit code $status"
else
    echo "the program did not end after its window was closed" >&2
    exit 1
fi
