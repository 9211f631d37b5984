#!/usr/bin/env bash
# The Debian package stage of the test command: makes the .deb from the plain
# build and holds it to Debian's own checkers (lintian, desktop-file-validate,
# appstreamcli), failing on any error or warning of theirs; then installs it
# with apt as a player would (apt resolves what it declares), starts the
# installed program under a virtual display, loads the sample farm catalogue
# into it and saves a screenshot, and removes the package again. Needs root
# and a built build/ (tools/run_tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build
# shellcheck source=lib.sh
source tools/lib.sh

ensure_packages lintian desktop-file-utils appstream

rm -f "$build"/velkor-help_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'velkor-help_*_amd64.deb' | head -n 1)
[[ -n $deb ]] || { echo "cpack made no velkor-help .deb in $build" >&2; exit 1; }
echo "package: $deb ($(du -k "$deb" | cut -f1) KB)"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" | awk '{print "    " $6}' | grep -v '/$'

# checked <what> <command...>: runs a checker, shows what it says and fails
# when it fails or names an error or a warning (informational notes pass).
checked() {
    local what=$1 said status=0
    shift
    said=$("$@" 2>&1) || status=$?
    # lintian's remark on being run as root is no finding.
    said=$(grep -v '^running with root privileges is not recommended!$' <<<"$said" || true)
    [[ -z $said ]] || awk '{print "    " $0}' <<<"$said"
    if ((status)) || grep -Eq '^(E|W): |: (error|warning): ' <<<"$said"; then
        echo "$what: errors or warnings in the package" >&2
        exit 1
    fi
    echo "$what: no error or warning"
}
checked lintian lintian --fail-on error,warning "$deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for entry in "$unpacked"/usr/share/applications/*.desktop; do
    checked "desktop-file-validate $(basename "$entry")" desktop-file-validate "$entry"
done
metainfo=("$unpacked"/usr/share/metainfo/*.metainfo.xml)
[[ -f ${metainfo[0]} ]] || { echo "the package holds no AppStream metadata" >&2; exit 1; }
checked "appstreamcli validate $(basename "${metainfo[0]}")" appstreamcli validate --no-net "${metainfo[@]}"
# The metadata against the files beside it: its launchable desktop entry.
checked "appstreamcli validate-tree" appstreamcli validate-tree --no-net "$unpacked"
rm -rf "$unpacked"
trap - EXIT

removed=0
remove() {
    if ((!removed)); then
        removed=1
        apt_get remove -y -qq velkor-help >/dev/null || true
    fi
}
trap remove EXIT

apt_get install -y -qq --no-install-recommends "$deb" >/dev/null
for installed in /usr/bin/VelkorHelp /usr/bin/velkor-catalogue /usr/share/applications/velkor-help.desktop \
    /usr/share/icons/hicolor/48x48/apps/velkor-help.png /usr/share/icons/hicolor/scalable/apps/velkor-help.svg \
    /usr/share/doc/velkor-help/说明.txt /usr/share/doc/velkor-help/copyright /usr/share/doc/velkor-help/changelog.gz \
    /usr/share/man/man1/VelkorHelp.1.gz /usr/share/man/man1/velkor-catalogue.1.gz; do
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
