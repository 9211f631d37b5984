#!/usr/bin/env bash
# Runs one Windows program of the cross build under wine64; CTest uses it as
# the emulator of the Windows build.
#   wine_run.sh [--dlls DIR:DIR...] program.exe [arguments...]
#
# --dlls names the folders of the DLLs the program loads (the cross-built
# Qt, the mingw runtime); they go on the program's search path. The prefix is
# $WINEPREFIX, else build-windows/wineprefix beside the program's build, made
# ready on first use, and its wine server is started before the program when
# it is not running (wine_prefix.sh): a server that the program started would
# keep the program's output, and so CTest's wait for the test, open for as long
# as any other suite runs. Qt Test programs get no console under wine and send
# their log to the debugger, so they write it to a file ("-o file,txt"),
# which is printed here after the run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dll_dirs=
if [[ ${1:-} == --dlls ]]; then
    dll_dirs=$2
    shift 2
fi
program=$1
shift

if [[ -z ${WINEPREFIX:-} ]]; then
    # The build folder holds the prefix: the first ancestor with a CMakeCache.txt.
    dir=$(dirname "$(realpath "$program")")
    while [[ $dir != / && ! -f $dir/CMakeCache.txt ]]; do
        dir=$(dirname "$dir")
    done
    export WINEPREFIX=$dir/wineprefix
fi
bash "$here/wine_prefix.sh" "$WINEPREFIX" >/dev/null

export WINEDEBUG=${WINEDEBUG:--all}
# Wine keeps the host's QT_* variables from Windows programs (they would steer
# a Windows Qt by the host's desktop); a WINE prefix hands one through.
while IFS='=' read -r name _; do
    [[ $name == QT_* ]] && export "WINE$name=${!name}"
done < <(env)
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ -n $dll_dirs ]]; then
    path=
    IFS=: read -ra dirs <<<"$dll_dirs"
    for d in "${dirs[@]}"; do
        path+="${path:+;}Z:${d//\//\\}"
    done
    export WINEPATH="$path${WINEPATH:+;$WINEPATH}"
fi

log=
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    if [[ ${args[i]} == -o && ${args[i + 1]} == *,txt ]]; then
        log=${args[i + 1]%,txt}
    fi
done
[[ -z $log ]] || rm -f "$log"

# The program's streams go to a file, printed once it has ended: a process
# that wine starts on the program's behalf can inherit them and outlive it,
# and would hold CTest's pipe, and so the suite, open as long as it lives.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
/usr/lib/wine/wine64 "$program" "$@" >"$output" 2>&1 </dev/null || status=$?
cat "$output"
if [[ -n $log ]]; then
    if [[ -f $log ]]; then
        cat "$log"
    else
        echo "wine_run: the program wrote no log to $log" >&2
    fi
fi
exit "$status"
