#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [[ ! -x build/app/VelkorHelp ]]; then
    echo "The window is not built yet; the core library and its tests are."
    exit 0
fi
exec build/app/VelkorHelp
