#!/usr/bin/env bash
# Builds a static libxlsxwriter for x86_64-w64-mingw32, once, from Debian's own
# libxlsxwriter source, with its bundled zip code and Debian's zlib for mingw
# (libz-mingw-w64-dev, built from Debian's zlib source), so that
# velkor-catalogue.exe links both in and the players' zip needs no more DLLs.
#
# It lands in the cache beside the cross Qt (build_qt.sh), in a folder named
# after a hash of its own recipe, so that neither build invalidates the
# other's; a stamp file, written last, marks the folder complete.
#
#   build_xlsxwriter.sh             build when needed; the last line printed is the prefix
#   build_xlsxwriter.sh --prefix    only print the prefix (built or not)
#
# VELKOR_CACHE (default /var/cache/velkor) moves the cache. Needs root for apt.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib.sh
source "$here/../lib.sh"
toolchain=$here/mingw-w64-x86_64.cmake
cache=${VELKOR_CACHE:-/var/cache/velkor}

# Debian 12's version, the one the Linux build links. Its own temporary files
# (USE_STANDARD_TMPFILE off) go where Windows keeps them, not to the root of
# the drive as the C library's tmpfile() would. Its CMake file asks for an old
# CMake, whose policies would not read the toolchain file's IN_LIST.
xlsxwriter_version=1.1.4
configure=(
    -G Ninja
    -DCMAKE_POLICY_DEFAULT_CMP0057=NEW
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DUSE_SYSTEM_MINIZIP=OFF
    -DUSE_STANDARD_TMPFILE=OFF
    -DBUILD_TESTS=OFF
    -DBUILD_EXAMPLES=OFF
    -DZLIB_USE_STATIC_LIBS=ON
)

recipe_hash=$( { echo "$xlsxwriter_version"; printf '%s\n' "${configure[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
prefix=$cache/xlsxwriter-$xlsxwriter_version-mingw64-$recipe_hash
stamp=$prefix/.velkor-complete

if [[ ${1:-} == --prefix ]]; then
    echo "$prefix"
    exit 0
fi

if [[ -f $stamp ]]; then
    echo "cross libxlsxwriter: cached in $prefix"
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
# One build at a time; a second caller waits and then finds the stamp.
exec 9>"$cache/.xlsxwriter-build.lock"
flock 9
if [[ -f $stamp ]]; then
    echo "cross libxlsxwriter: cached in $prefix"
    echo "$prefix"
    exit 0
fi

ensure_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev \
    cmake ninja-build dpkg-dev
ensure_debian_sources

work=$cache/work-xlsxwriter-$recipe_hash
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"

echo "== fetching Debian's libxlsxwriter source"
source_version=$(apt-cache showsrc libxlsxwriter | sed -n "s/^Version: \($xlsxwriter_version-.*\)/\1/p" | head -n1)
[[ -n $source_version ]] || { echo "Debian offers no libxlsxwriter $xlsxwriter_version source" >&2; exit 1; }
apt-get source "libxlsxwriter=$source_version"
src=$(find "$work" -maxdepth 1 -type d -name "libxlsxwriter-$xlsxwriter_version" | head -n1)
[[ -d $src ]] || { echo "no unpacked libxlsxwriter source in $work" >&2; exit 1; }

echo "== configuring"
cmake -S "$src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${configure[@]}"
cmake --build "$work/build" -j 2
cmake --install "$work/build"

for needed in include/xlsxwriter.h lib/libxlsxwriter.a; do
    [[ -f $prefix/$needed ]] || { echo "the build left out $needed" >&2; exit 1; }
done

cd /
rm -rf "$work"
echo "libxlsxwriter $xlsxwriter_version for x86_64-w64-mingw32" >"$stamp"
echo "cross libxlsxwriter: built into $prefix"
echo "$prefix"
