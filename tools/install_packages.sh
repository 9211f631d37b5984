#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12, as root.
# Skips apt entirely when everything is already present.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config python3 curl
    qt6-base-dev qt6-l10n-tools libboost1.74-dev libgtest-dev libbenchmark-dev libsimdjson-dev
    clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev
    xvfb xauth imagemagick xdotool xclip
    fonts-arphic-uming fonts-wqy-microhei
    librsvg2-bin
    jq  # benchmark only: the peer of velkor-catalogue
    dpkg-dev  # cpack's .deb: dpkg-shlibdeps finds the package's dependencies
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
