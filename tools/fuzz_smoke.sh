#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each of them
# for a bounded time; exits non-zero when any run finds a crash, a hang, a
# leak, undefined behaviour or a broken invariant.
#
#   tools/fuzz_smoke.sh            30 seconds per target (the CI smoke run)
#   tools/fuzz_smoke.sh 1800       the longer run: 30 minutes per target
#   tools/fuzz_smoke.sh 60 FuzzPageAnswer FuzzStrToInt   chosen targets only
#
# What the runs learn is kept in build-fuzz/corpus/<target>/ and grows from
# run to run; the committed seeds in tests/fuzz/corpus/<target>/ are only read.
# A finding is written to build-fuzz/findings/<target>/; replay it with
#   build-fuzz/tests/fuzz/<target> <file>
# At the end a table shows, per target, the seconds run, the executions, the
# coverage reached and the size of the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz

seconds=${1:-30}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(FuzzCatalogueReaders FuzzCutBetween FuzzStrToInt FuzzUtf8ToAnsi FuzzPageAnswer FuzzCookieStore
        FuzzHttpFollow FuzzRowConditions FuzzWorkbookCellText
        FuzzLocalCatalogueFile)
fi

# Per-target input size limits: catalogue pieces and HTTP answers need room.
declare -A max_len=(
    [FuzzCatalogueReaders]=8192
    [FuzzCutBetween]=1024
    [FuzzStrToInt]=64
    [FuzzUtf8ToAnsi]=4096
    [FuzzPageAnswer]=8192
    [FuzzCookieStore]=8192
    [FuzzHttpFollow]=2048
    [FuzzRowConditions]=1024
    [FuzzWorkbookCellText]=1024
    [FuzzLocalCatalogueFile]=1024
)

echo "== fuzz build (clang, AddressSanitizer + UndefinedBehaviorSanitizer + libFuzzer)"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELKOR_WITH_FUZZ=ON -DVELKOR_WITH_APP=OFF -DVELKOR_WITH_BENCH=OFF \
    -DVELKOR_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j 2 --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

rows=()
failed=()
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    findings=$build/findings/$target
    log=$build/fuzz-$target.log
    mkdir -p "$corpus" "$findings"
    args=(
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
        -max_len="${max_len[$target]:-4096}" -print_final_stats=1
        -artifact_prefix="$findings/"
    )
    dict=$root/tests/fuzz/dict/$target.dict
    [[ -f $dict ]] && args+=(-dict="$dict")

    echo "== $target: $seconds s"
    status=0
    "$build/tests/fuzz/$target" "${args[@]}" "$corpus" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?

    # libFuzzer's last status line and its final statistics.
    grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)' "$log" | tail -n 1 || true
    grep -E '^stat::' "$log" || true

    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
    units=$(find "$corpus" -type f | wc -l)
    result=ok
    if ((status != 0)); then
        result="FAILED ($status)"
        failed+=("$target")
        echo "-- $target failed; the end of its log ($log):"
        tail -n 40 "$log"
        echo "-- findings: $(find "$findings" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort | tr '\n' ' ')"
    fi
    rows+=("$target|$seconds|${executions:-?}|${per_second:-?}|${coverage:-?}|$units|$result")
done

echo
echo "== fuzz summary"
printf '%-22s %8s %12s %8s %8s %8s  %s\n' target seconds executions exec/s coverage corpus result
for row in "${rows[@]}"; do
    IFS='|' read -r target secs executions per_second coverage units result <<<"$row"
    printf '%-22s %8s %12s %8s %8s %8s  %s\n' "$target" "$secs" "$executions" "$per_second" "$coverage" "$units" "$result"
done

if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
