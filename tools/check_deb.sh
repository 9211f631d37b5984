#!/usr/bin/env bash
# The Debian package stage of the test command: makes the .deb from the plain
# build, installs it with apt as a player would (apt resolves what it
# declares), starts the installed program under a virtual display, loads the
# sample farm catalogue into it and saves a screenshot, then removes the
# package again. Needs root and a built build/ (tools/run_tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build

rm -f "$build"/velkor-help_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'velkor-help_*_amd64.deb' | head -n 1)
[[ -n $deb ]] || { echo "cpack made no velkor-help .deb in $build" >&2; exit 1; }
echo "package: $deb ($(du -k "$deb" | cut -f1) KB)"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" | awk '{print "    " $6}' | grep -v '/$'

removed=0
remove() {
    if ((!removed)); then
        removed=1
        apt-get remove -y -qq velkor-help >/dev/null || true
    fi
}
trap remove EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
for installed in /usr/bin/VelkorHelp /usr/bin/velkor-catalogue /usr/share/applications/velkor-help.desktop \
    /usr/share/icons/hicolor/48x48/apps/velkor-help.png /usr/share/doc/velkor-help/说明.txt; do
    [[ -e $installed ]] || { echo "the package did not install $installed" >&2; exit 1; }
done
# The desktop entry starts what the package installed.
entry_exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' /usr/share/applications/velkor-help.desktop)
command -v "$entry_exec" >/dev/null || { echo "the desktop entry's Exec=$entry_exec is not on PATH" >&2; exit 1; }

bash tools/screenshot_window.sh "$(command -v "$entry_exec")" "$build/deb-window.png"
echo "installed program started; screenshot: $build/deb-window.png"
remove
[[ ! -e /usr/bin/VelkorHelp ]] || { echo "apt left /usr/bin/VelkorHelp behind" >&2; exit 1; }
echo "package removed again"
