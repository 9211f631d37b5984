#!/usr/bin/env bash
# Cross-builds the whole project for 64-bit Windows into build-windows/: the
# core, the fetcher, the load worker, the window, every test and
# VelkorHelp.exe, against the small Qt that build_qt.sh builds once into its
# cache, and the static libxlsxwriter that build_xlsxwriter.sh builds beside
# it. Benchmarks and fuzz targets are Linux-only.
#   tools/windows/build_windows.sh [extra CMake arguments...]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-windows
jobs=${VELKOR_JOBS:-$(nproc)}

# Its progress shows: the first build on a machine takes about half an hour.
bash tools/windows/build_qt.sh
qt_prefix=$(bash tools/windows/build_qt.sh --prefix)
[[ -f $qt_prefix/lib/cmake/Qt6/Qt6Config.cmake ]] || { echo "no cross-built Qt in $qt_prefix" >&2; exit 1; }
# The workbook library, linked statically into velkor-catalogue.exe with zlib.
bash tools/windows/build_xlsxwriter.sh
xlsxwriter_prefix=$(bash tools/windows/build_xlsxwriter.sh --prefix)
[[ -f $xlsxwriter_prefix/lib/libxlsxwriter.a ]] || { echo "no cross-built libxlsxwriter in $xlsxwriter_prefix" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$qt_prefix;$xlsxwriter_prefix" \
    -DCMAKE_PREFIX_PATH="$qt_prefix;$xlsxwriter_prefix" \
    -DZLIB_USE_STATIC_LIBS=ON \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DVELKOR_WITH_BENCH=OFF \
    -DVELKOR_WITH_FUZZ=OFF \
    "$@"
cmake --build "$build" -j "$jobs"
