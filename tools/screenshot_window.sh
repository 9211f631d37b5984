#!/usr/bin/env bash
# Starts the program under a virtual X server and writes a PNG of its window as
# it looks right after start.
#   tools/screenshot_window.sh [program] [output.png]
# Needs xvfb-run, xdotool and ImageMagick's import (tools/install_packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/VelkorHelp}")
output=$(realpath -m "${2:-docs/window.png}")
mkdir -p "$(dirname "$output")"

if [[ ! -x "$program" ]]; then
    echo "no program at $program; build the VelkorHelp target first" >&2
    exit 1
fi

export PROGRAM=$program OUTPUT=$output
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
    set -euo pipefail
    "$PROGRAM" &
    pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "Morvane" | head -n 1)
    # Give the first paint time to reach the screen.
    sleep 2
    import -window "$window" "$OUTPUT"
'
echo "wrote $output"
