#!/usr/bin/env bash
# Cross-builds the whole project for 64-bit Windows into build-windows/: the
# core, the fetcher, the load worker, the window, every test and
# VelkorHelp.exe, against the small Qt that build_qt.sh builds once into its
# cache, and Debian's zlib for mingw-w64, which velkor-catalogue.exe's
# workbooks link in. Benchmarks and fuzz targets are Linux-only.
#   tools/windows/build_windows.sh [extra CMake arguments...]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-windows
jobs=${VELKOR_JOBS:-$(nproc)}
# shellcheck source=../lib.sh
source tools/lib.sh

# Its progress shows: the first build on a machine takes about half an hour.
bash tools/windows/build_qt.sh
qt_prefix=$(bash tools/windows/build_qt.sh --prefix)
[[ -f $qt_prefix/lib/cmake/Qt6/Qt6Config.cmake ]] || { echo "no cross-built Qt in $qt_prefix" >&2; exit 1; }
ensure_packages libz-mingw-w64-dev

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$qt_prefix" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DVELKOR_WITH_BENCH=OFF \
    -DVELKOR_WITH_FUZZ=OFF \
    "$@"
cmake --build "$build" -j "$jobs"
