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

"$program" >"$build/program.log" 2>&1 &
program_pid=$!
started_pids+=("$program_pid")

window=$(find_window 'Morvane')
sleep 1

# The load buttons sit on the tab page (at 2,2 below the 18-pixel tab strip):
# "获取农场" at 362,18 and "获取牧场" at 428,18, each 61 x 25. Click their middles.
click_and_wait() {
    local x=$1 y=$2 path=$3 shot=$4
    local before
    before=$(sample_requests "$build" "$path")
    xdotool mousemove --window "$window" "$x" "$y" click 1
    wait_for 20 sample_requested "$build" "$path" "$before" || { echo "no request for $path" >&2; exit 1; }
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
