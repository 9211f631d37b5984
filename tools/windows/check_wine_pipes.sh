#!/usr/bin/env bash
# A check of the Windows stage, run before its suites: a suite whose program
# is the first of the prefix to run, so that wine's server starts for it, is
# reported done by CTest when that program ends, though another wine program
# started after it lives on.
#   check_wine_pipes.sh [prefix folder]
# The prefix is the argument, else $WINEPREFIX, else build-windows/wineprefix;
# its wine server is stopped before the check and after it.
#
# The server and the system processes wine starts with it keep the standard
# streams of the program that started them for as long as the server lives,
# and CTest counts a test as done only when its output pipe closes; so
# wine_run.sh starts the server with no streams of the test's before the
# test's program (wine_prefix.sh). Two stand-in suites (WaitForFile.cpp, built
# here with mingw-w64) run under CTest through wine_run.sh, as the project's
# suites do, with no server running at the start:
#   starts_server  starts the server and ends as soon as lives_on begins,
#                  3 s later;
#   lives_on       lives on until starts_server has been reported.
# Were starts_server's pipe held, it would be reported only at its 30 s limit,
# as timed out, and the check fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../lib.sh
source "$root/tools/lib.sh"

WINEPREFIX=$(realpath -m "${1:-${WINEPREFIX:-$root/build-windows/wineprefix}}")
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
wineserver=/usr/lib/wine/wineserver

work=$(mktemp -d)
cleanup() {
    touch "$work/stop"
    stop_started
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -static \
    -o "$work/WaitForFile.exe" "$here/WaitForFile.cpp"
bash "$here/wine_prefix.sh" "$WINEPREFIX" >/dev/null
"$wineserver" -k 2>/dev/null || true

# Windows paths through wine's drive Z:, the root of the file system.
cat >"$work/CTestTestfile.cmake" <<EOF
add_test(starts_server bash "$here/wine_run.sh" "$work/WaitForFile.exe" "Z:$work/lives_on.started")
set_tests_properties(starts_server PROPERTIES TIMEOUT 30)
add_test(lives_on bash -c "sleep 3 && touch '$work/lives_on.started' && exec bash '$here/wine_run.sh' '$work/WaitForFile.exe' 'Z:$work/stop'")
set_tests_properties(lives_on PROPERTIES TIMEOUT 150)
EOF

started=$(date +%s)
ctest --test-dir "$work" -j 2 --output-on-failure >"$work/ctest.log" 2>&1 &
ctest_pid=$!
started_pids+=("$ctest_pid")
result_line() { grep -E 'Test +#1: starts_server ' "$work/ctest.log"; }
if ! wait_for 60 result_line >/dev/null; then
    cat "$work/ctest.log" >&2
    echo "check_wine_pipes: CTest never reported the suite that started wine's server" >&2
    exit 1
fi
touch "$work/stop"
ctest_status=0
wait "$ctest_pid" || ctest_status=$?
line=$(result_line)
if ((ctest_status)) || [[ $line != *Passed* ]]; then
    cat "$work/ctest.log" >&2
    echo "check_wine_pipes: a suite that started wine's server was not reported done when its program ended;" \
        "the server or a system process of wine holds its output pipe (see tools/windows/wine_prefix.sh)" >&2
    exit 1
fi
seconds=$(sed -E 's/.* ([0-9.]+) sec.*/\1/' <<<"$line")
echo "check_wine_pipes: the suite that started wine's server was reported done after $seconds s," \
    "the one beside it when told to end; $(($(date +%s) - started)) s in all"
