# shellcheck shell=bash disable=SC2034
# The set-up, run and test scripts' shared pieces; sourced, never run:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"        (tools/)
#   source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"     (tools/windows/)
# A script that starts processes through it ends them with `trap stop_started EXIT`
# (or calls stop_started from its own EXIT trap).

# The Chinese faces' packages, from the list the Debian package's dependencies
# are read from too: the Linux program finds the faces through fontconfig, and
# the wine prefix registers them in the list's order.
velkor_font_list=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources/font-packages.txt
mapfile -t velkor_font_packages < <(grep -E '^[a-z0-9][a-z0-9+.-]+$' "$velkor_font_list")

# package_installed <package>: whether dpkg has it installed.
package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# apt_get <argument>...: apt-get without questions, and waiting up to ten
# minutes for the dpkg and package-list locks another apt holds (a desktop's
# automatic updates) where apt-get alone fails at once. Every apt call of the
# scripts goes through it.
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# ensure_packages <package>...: installs with apt those not installed yet (as
# root); touches apt not at all when every one is there.
ensure_packages() {
    local package missing=()
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "installing: ${missing[*]}"
        apt_get update
        apt_get install -y --no-install-recommends "${missing[@]}"
    fi
}

# ensure_debian_sources: a deb-src entry for bookworm, which `apt-get source`
# needs and Debian's images ship without.
ensure_debian_sources() {
    local sources_list=/etc/apt/sources.list.d/velkor-bookworm-src.sources
    [[ -f $sources_list ]] && return 0
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
        'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' >"$sources_list"
    apt_get update
}

# wait_for <seconds> <command...>: runs the command every 0.1 s until it
# succeeds; fails when it has not within <seconds>.
wait_for() {
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        if ((tries <= 0)); then
            return 1
        fi
        sleep 0.1
    done
}

# The processes started through these functions (and any a script adds),
# ended by stop_started.
started_pids=()
stop_started() {
    local pid
    for pid in "${started_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    started_pids=()
}

# start_display: a virtual X display (Xvfb, 1024 x 768, 96 dpi) for the rest of
# the script, in DISPLAY.
start_display() {
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    started_pids+=($!)
    if ! wait_for 10 test -s "$display_file"; then
        rm -f "$display_file"
        echo "Xvfb did not start" >&2
        return 1
    fi
    DISPLAY=:$(<"$display_file")
    export DISPLAY
    rm -f "$display_file"
}

# find_window <caption>: prints the id of the first visible window whose
# caption matches; fails when none has appeared within 30 s.
find_window() {
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    if [[ -z $window ]]; then
        echo "no window named \"$1\" appeared within 30 s" >&2
        return 1
    fi
    echo "$window"
}

# The program's window, found by the ASCII part of its caption
# ("Velkor农牧场装饰助手 - Morvane社区"), so that the match does not depend on
# the shell's locale.
velkor_window_caption=Morvane

# start_program <program> <log>: starts the program on $DISPLAY with its
# output in <log> and waits for its window to appear and settle; sets
# program_pid and program_window. Fails when no window appears.
start_program() {
    "$1" >"$2" 2>&1 &
    program_pid=$!
    started_pids+=("$program_pid")
    program_window=$(find_window "$velkor_window_caption") || return 1
    # The first paint settles before anything is clicked or photographed.
    sleep 1
}

# close_window <window>: asks the window to close as a window manager would,
# with the WM_DELETE_WINDOW message of its WM_PROTOCOLS (there is no window
# manager on the virtual display to send it). Debian's python3-xlib, hence
# Debian's python.
close_window() {
    /usr/bin/python3 - "$1" <<'PY'
import sys
from Xlib import X, display, protocol

screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1]))
message = protocol.event.ClientMessage(
    window=window, client_type=screen.intern_atom("WM_PROTOCOLS"),
    data=(32, [screen.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
window.send_event(message)
screen.flush()
PY
}

# Where the scripts click, in the window's client area, worked out from the
# form (app/Unit2.ui): the page control RzPageControl1 sits at 2,2 and its tab
# strip is 18 pixels deep (TRzPageControl::kTabHeight,
# app/controls/RzPageControl.h), so a point x,y of the tab page lies at
# 2 + x, 2 + 18 + y in the window. Each is an "x y" pair for xdotool.
#   "获取农场", Button37 at 362,18, 61 x 25: its middle.
farm_button_point=($((2 + 362 + 61 / 2)) $((2 + 18 + 18 + 25 / 2)))
#   "获取牧场", Button1 at 428,18, 61 x 25: its middle.
pasture_button_point=($((2 + 428 + 61 / 2)) $((2 + 18 + 18 + 25 / 2)))
#   The address box LabeledEdit9 at 4,22, 351 x 20: a point in its text, and
#   one 27 pixels before its end, where its edit menu opens without covering
#   the list's ID column.
address_box_point=($((2 + 4 + 94)) $((2 + 18 + 22 + 20 / 2)))
address_box_end_point=($((2 + 4 + 351 - 27)) $((2 + 18 + 22 + 20 / 2)))

# start_sample_server <folder>: serves resources/samples/ (tools/sample_server.py)
# on a free port of 127.0.0.1, logging its requests to <folder>/sample_server.log;
# sets sample_base to http://127.0.0.1:<port>.
start_sample_server() {
    local folder=$1
    local tools
    tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    rm -f "$folder/sample_server.port"
    python3 "$tools/sample_server.py" --port-file "$folder/sample_server.port" \
        >/dev/null 2>"$folder/sample_server.log" &
    started_pids+=($!)
    if ! wait_for 10 test -s "$folder/sample_server.port"; then
        echo "the sample server did not start" >&2
        return 1
    fi
    sample_base=http://127.0.0.1:$(<"$folder/sample_server.port")
}

# sample_requests <folder> <path>: how many times the sample server started by
# start_sample_server <folder> has been asked for <path>.
sample_requests() {
    grep -c "GET $2 " "$1/sample_server.log" || true
}

# sample_requested <folder> <path> [<count>]: whether it has been asked for
# <path> more than <count> times (0 unless given); for wait_for.
sample_requested() {
    (($(sample_requests "$1" "$2") > ${3:-0}))
}
