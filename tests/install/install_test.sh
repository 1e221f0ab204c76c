#!/bin/sh
# Installs the build with `make install` into scratch roots, checks what lands where and
# that the manual renders cleanly, then takes it away again with `make uninstall`: a root
# that was empty is empty again, and one that already had folders keeps them.
set -eu
build=$1 src=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One component keeps lists of its own, so the user's install_manifest.txt stays. The
# prefix lies in the scratch directory too: should DESTDIR be lost on the way, nothing
# outside is written or removed.
prefix=$scratch/prefix/usr
run_make() {
    make -s -C "$src" "$@" BUILD_DIR="$build" PREFIX="$prefix" INSTALL_COMPONENT=Unspecified
}
tree() { (cd "$1" && find . | sort); }

# Twice, as an upgrade would: the second install finds the folders the first one made.
empty=$scratch/empty
mkdir "$empty"
run_make install DESTDIR="$empty" >/dev/null
run_make install DESTDIR="$empty" >/dev/null
root=$empty$prefix
files=$(cd "$root" && find . ! -type d | LC_ALL=C sort | tr '\n' ' ')
want="./bin/reversi ./share/applications/org.example.reversi.desktop ./share/doc/reversi/NEWS"
want="$want ./share/icons/hicolor/scalable/apps/org.example.reversi.svg"
want="$want ./share/man/man6/reversi.6 ./share/metainfo/org.example.reversi.metainfo.xml "
test "$files" = "$want" || { echo "installed files: $files"; exit 1; }
test "$("$root/bin/reversi" --version </dev/null)" = "reversi 3.0"

if command -v groff >/dev/null 2>&1; then
    page=$root/share/man/man6/reversi.6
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

said=$(run_make uninstall DESTDIR="$empty")
left=$(tree "$empty")
test "$left" = . || { printf 'left after make uninstall:\n%s\n' "$left"; exit 1; }
for dir in "$root/share/metainfo" "$empty$scratch/prefix"; do
    printf '%s\n' "$said" | grep -qxF "removed directory '$dir'" ||
        { printf 'make uninstall did not say it removed %s:\n%s\n' "$dir" "$said"; exit 1; }
done

# Folders that were there before, empty or holding another program's file, stay.
used=$scratch/used
mkdir -p "$used$prefix/share/man/man6" "$used$prefix/bin" "$used$prefix/share/applications"
echo other >"$used$prefix/share/applications/other.desktop"
before=$(tree "$used")
run_make install DESTDIR="$used" >/dev/null
run_make uninstall DESTDIR="$used" >/dev/null
after=$(tree "$used")
test "$after" = "$before" ||
    { printf 'before the install:\n%s\nafter make uninstall:\n%s\n' "$before" "$after"; exit 1; }
# A DESTDIR that the install made goes too.
run_make install DESTDIR="$scratch/new/root" >/dev/null
run_make uninstall DESTDIR="$scratch/new/root" >/dev/null
test ! -e "$scratch/new" || { printf 'left after make uninstall:\n%s\n' "$(tree "$scratch/new")"; exit 1; }
echo "installed, ran and uninstalled, folders found kept"
