#!/bin/sh
# One build folder, two installs: its owner builds the game, root installs it (as under
# sudo), then the owner installs it again under a prefix of their own. The lists the
# installs keep in the build folder stay the owner's, so the owner's install, uninstall
# and `make clean` all work after root's. Run as root, with nobody as the owner, in a
# copy of the tree; as anyone else there is no root to install with.
set -eu
src=$1
jobs=${JOBS:-2}
# Run from `make test`, the makes here must not inherit its variables.
unset MAKEFLAGS MFLAGS MAKELEVEL JOBS BUILD_DIR CMAKE_FLAGS PREFIX DESTDIR INSTALL_COMPONENT
test "$(id -u)" = 0 || { echo "SKIP: needs root, to install as sudo would"; exit 77; }
command -v setpriv >/dev/null 2>&1 || { echo "SKIP: no setpriv to become nobody"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
tree=$scratch/tree home=$scratch/home system=$scratch/system
mkdir "$tree" "$home"
# The sources without their history or any build folder already in them.
tar -C "$src" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$tree" -xf -
# The owner's to write in, whatever the modes of the tree it came from.
chmod -R u+w "$tree"
chown -R nobody:nogroup "$tree" "$home"
as_owner() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env HOME="$home" TMPDIR="$home" make -s -C "$tree" "$@"
}
# Every file in the build folder, the installs' lists among them, is still the owner's.
expect_owner_keeps_build() {
    for list in install_manifest.txt install_manifest_dirs.txt; do
        test -f "$tree/build/$list" || { echo "after $1 there is no build/$list"; exit 1; }
    done
    wrong=$(find "$tree/build" ! -user nobody)
    test -z "$wrong" || { printf 'after %s these are not the owner'"'"'s:\n%s\n' "$1" "$wrong"; exit 1; }
}

as_owner build JOBS="$jobs" >/dev/null
make -s -C "$tree" install DESTDIR="$system" >/dev/null
test -x "$system/usr/local/bin/reversi" || { echo "root's install left no game"; exit 1; }
expect_owner_keeps_build "root's make install"

user_prefix=$home/.local
as_owner install PREFIX="$user_prefix" >/dev/null ||
    { echo "the owner's make install failed after root's"; exit 1; }
test "$("$user_prefix/bin/reversi" --version </dev/null)" = "reversi 3.0"
expect_owner_keeps_build "the owner's make install"
as_owner uninstall PREFIX="$user_prefix" >/dev/null ||
    { echo "the owner's make uninstall failed"; exit 1; }
test ! -e "$user_prefix" || { echo "left after the owner's make uninstall:"; find "$user_prefix"; exit 1; }
test -x "$system/usr/local/bin/reversi" || { echo "the owner's uninstall took root's install"; exit 1; }
as_owner clean || { echo "the owner's make clean failed"; exit 1; }
test ! -e "$tree/build" || { echo "make clean left:"; find "$tree/build"; exit 1; }
echo "built by its owner, installed by root, then by its owner, who uninstalled and cleaned"
