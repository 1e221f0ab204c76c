#!/bin/sh
# Installs the build into a scratch root by hand, as `make install` does, checks what lands
# where and that the manual renders cleanly, then takes it away again with `make uninstall`.
set -eu
build=$1 src=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# A component install keeps its own manifest, so the user's install_manifest.txt stays.
# The prefix, not DESTDIR, puts it in the scratch root: the manifest then names only
# files in there, whatever `make uninstall` does with it.
cmake --install "$build" --prefix "$root/usr" --component Unspecified >/dev/null
manifest=$build/install_manifest_Unspecified.txt

files=$(cd "$root" && find . ! -type d | sort | tr '\n' ' ')
want="./usr/bin/reversi ./usr/share/applications/org.example.reversi.desktop"
want="$want ./usr/share/icons/hicolor/scalable/apps/org.example.reversi.svg"
want="$want ./usr/share/man/man6/reversi.6 ./usr/share/metainfo/org.example.reversi.metainfo.xml "
test "$files" = "$want" || { echo "installed files: $files"; exit 1; }
test "$("$root/usr/bin/reversi" --version </dev/null)" = "reversi 3.0"

if command -v groff >/dev/null 2>&1; then
    page=$root/usr/share/man/man6/reversi.6
    for device in utf8 ascii; do
        warnings=$(LC_ALL=C groff -ww -man -T$device -z "$page" 2>&1)
        test -z "$warnings" || { echo "groff -T$device: $warnings"; exit 1; }
    done
    text=$(LC_ALL=C groff -man -Tascii "$page" 2>/dev/null | sed 's/.\x08//g')
    if printf '%s' "$text" | LC_ALL=C grep -q '[^ -~	]'; then
        echo "the ASCII manual holds other bytes:"
        printf '%s\n' "$text" | LC_ALL=C grep -n '[^ -~	]'
        exit 1
    fi
    for section in NAME SYNOPSIS DESCRIPTION KEYS FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
        printf '%s\n' "$text" | grep -qx "$section" || { echo "no section $section"; exit 1; }
    done
fi

make -s -C "$src" uninstall BUILD_DIR="$build" INSTALL_MANIFEST="$manifest" >/dev/null
left=$(cd "$root" && find . ! -type d)
test -z "$left" || { echo "left after make uninstall: $left"; exit 1; }
echo "installed, ran and uninstalled"
