#!/usr/bin/env bash
# Builds a small shared Release Qt 6.4.2 for x86_64-w64-mingw32, once, from
# Debian's own qt6-base source and with Debian's own 6.4.2 host tools (moc,
# rcc, uic). Modules: Core, Gui, Widgets, Test, with the windows platform
# plugin and the windowsvista style.
#
# The result lands in a cache folder outside the checkout, named after a hash
# of the configure line and the toolchain file, so that a changed recipe
# builds anew and an unchanged one is never built twice. A stamp file, written
# last, marks the folder complete; a folder without it is the rest of a broken
# run and is built again.
#
#   build_qt.sh             build when needed; the last line printed is the prefix
#   build_qt.sh --prefix    only print the prefix (built or not)
#   build_qt.sh --configure-options
#                           only print the configure options, one a line
#
# VELKOR_CACHE (default /var/cache/velkor) moves the cache; VELKOR_QT_JOBS
# (default 2) sets the build's parallel jobs. Needs root for apt.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib.sh
source "$here/../lib.sh"
toolchain=$here/mingw-w64-x86_64.cmake
cache=${VELKOR_CACHE:-/var/cache/velkor}
jobs=${VELKOR_QT_JOBS:-2}

qt_version=6.4.2
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake

# Only what the program and its tests use. OpenGL goes as configure's
# -no-opengl takes it (FEATURE_opengl alone leaves dynamic GL on, which the
# platform plugin then cannot compile); DirectWrite 3 needs Direct2D to link
# the platform plugin; tablet events need the wintab headers, which Debian's
# +dfsg source tarball leaves out.
qt_configure=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    "-DQT_HOST_PATH_CMAKE_DIR=$host_cmake_dir"
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_androiddeployqt=OFF
    -DINPUT_opengl=no
    -DFEATURE_vulkan=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_freetype=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF
)

# Named after what decides the result, the version, the configure line and the
# toolchain, so that edits elsewhere in this script keep the cache.
recipe_hash=$( { echo "$qt_version"; printf '%s\n' "${qt_configure[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
prefix=$cache/qt-$qt_version-mingw64-$recipe_hash
stamp=$prefix/.velkor-complete

if [[ ${1:-} == --prefix ]]; then
    echo "$prefix"
    exit 0
fi
# The zip's note on Qt (cmake/VelkorPackaging.cmake) lists them as used here.
if [[ ${1:-} == --configure-options ]]; then
    printf '%s\n' "${qt_configure[@]}"
    exit 0
fi

if [[ -f $stamp ]]; then
    echo "cross Qt: cached in $prefix"
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
# One build at a time; a second caller waits and then finds the stamp.
exec 9>"$cache/.qt-build.lock"
flock 9
if [[ -f $stamp ]]; then
    echo "cross Qt: cached in $prefix"
    echo "$prefix"
    exit 0
fi

started=$(date +%s)

ensure_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    cmake ninja-build perl dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools
ensure_debian_sources

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case $host_qt in
    "$qt_version"+*) ;;
    *) echo "the host tools are Qt $host_qt, the cross build needs $qt_version" >&2; exit 1 ;;
esac

work=$cache/work-$recipe_hash
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"

echo "== fetching Debian's qt6-base source"
# The source of the host's own Qt version; apt-get source unpacks it and
# applies Debian's patches.
apt_get source "qt6-base=$host_qt"
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[[ -d $src ]] || { echo "no unpacked qt6-base source in $work" >&2; exit 1; }

echo "== configuring"
cmake -S "$src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${qt_configure[@]}"

echo "== building with $jobs jobs"
cmake --build "$work/build" -j "$jobs"
cmake --install "$work/build"

for needed in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll \
    plugins/platforms/qwindows.dll plugins/platforms/qminimal.dll \
    plugins/styles/qwindowsvistastyle.dll lib/cmake/Qt6/Qt6Config.cmake; do
    [[ -f $prefix/$needed ]] || { echo "the build left out $needed" >&2; exit 1; }
done

cd /
rm -rf "$work"
finished=$(date +%s)
printf 'Qt %s for x86_64-w64-mingw32\nbuilt in %d s\n' "$qt_version" $((finished - started)) >"$stamp"
echo "cross Qt: built in $((finished - started)) s into $prefix"
echo "$prefix"
