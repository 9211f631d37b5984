#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12, as root.
# Skips apt entirely when everything is already present.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

packages=(
    cmake ninja-build g++ pkg-config python3 curl
    qt6-base-dev qt6-l10n-tools libboost1.74-dev libgtest-dev libbenchmark-dev libsimdjson-dev
    clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev shellcheck
    xvfb xauth imagemagick xdotool xclip python3-xlib
    "${velkor_font_packages[@]}"
    librsvg2-bin
    jq  # benchmark only: the peer of velkor-catalogue
    zlib1g-dev  # velkor-catalogue --format xlsx: the workbook's zip
    python3-openpyxl  # tests: workbooks read back
    mandoc  # tests: the manual pages linted and read back
    dpkg-dev  # cpack's .deb: dpkg-shlibdeps finds the package's dependencies
)
ensure_packages "${packages[@]}"
