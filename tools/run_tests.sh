#!/usr/bin/env bash
# Builds and runs every test: a format and script check, a plain build, the
# same suite under the sanitizers, a fuzz smoke run, the Debian package
# installed and started, and the Windows cross build under wine. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash tools/install_packages.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== format check: every tracked C++ file as .clang-format writes it, every tracked script shellcheck-clean"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
# Sourced files are followed from each script's own folder (.shellcheckrc).
git ls-files -z '*.sh' | xargs -0 shellcheck

echo "== plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs"

echo "== Debian package: installed with apt, started, removed (tools/check_deb.sh)"
bash tools/check_deb.sh

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELKOR_SANITIZE=address,undefined -DVELKOR_WITH_BENCH=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs"

echo "== GUI stress run under AddressSanitizer: random interleavings of loads and list commands"
# The suites above run it briefly. A failure prints its seed; VELKOR_STRESS_SEED=<seed> replays it.
VELKOR_STRESS_ACTIONS=3000 ctest --test-dir build-asan -R '^LoadStressTest$' --verbose

echo "== fuzz smoke: each libFuzzer target for 30 s (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
bash tools/fuzz_smoke.sh 30

echo "== ThreadSanitizer build: loads, hand-offs, closing during both, cancelled fetches"
tsan_tests=(ThreadSanitizerCanaryTest LoadWorkerTest LoadCommandsTest LoadStressTest MyHttpTest)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELKOR_SANITIZE=thread -DVELKOR_WITH_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]}"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0 suppressions=$root/tools/sanitizers/tsan.supp" \
    VELKOR_STRESS_ACTIONS=2000 \
    ctest --test-dir build-tsan -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$"

# The first run on a machine also builds the small mingw-w64 Qt into its cache
# (about half an hour on two cores); later runs find it there.
echo "== Windows: cross build, every suite and the window under wine (tools/windows/run_windows_tests.sh)"
bash tools/windows/run_windows_tests.sh
