#!/bin/sh
# Builds the Debian package the packager's way (dpkg-buildpackage -us -uc -b) and with
# `make package`, from copies of the tree at two different paths; run as root, the packager's
# build is made again and `make package` made only as an ordinary user. Every build must
# give the same bytes. Then checks
# what the package holds, lintian's verdict, the desktop entry and the AppStream metainfo,
# and runs the installed-package tests of debian/tests against the unpacked package.
set -eu
src=$1
# Skipped on a machine without the packaging tools; CI installs them, so there it fails.
skip() {
    test -z "${CI:-}" || { echo "FAIL: $1"; exit 1; }
    echo "SKIP: $1"
    exit 77
}
# The release tarball leaves the packaging out: a distribution brings its own.
test -d "$src/debian" || { echo "SKIP: no debian/ here (a release tarball has none)"; exit 77; }
for need in dpkg-buildflags:dpkg-dev dh:debhelper lintian:lintian appstreamcli:appstream \
    desktop-file-validate:desktop-file-utils tmux:tmux man:man-db; do
    command -v "${need%%:*}" >/dev/null 2>&1 || skip "no ${need%%:*} (Debian: ${need#*:})"
done
(cd "$src" && dpkg-checkbuilddeps) || skip "build dependencies missing"
# Run from `make test`, this must not inherit its build directory or flags.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD_DIR CMAKE_FLAGS
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Open to other users: the ordinary user's builds below, and the unit tests' unprivileged
# cases, work in here.
chmod 755 "$scratch"
# Every tool's scratch files (lintian's too) land in here and go with it.
mkdir "$scratch/tmp"
export TMPDIR="$scratch/tmp"
# Only the caller's parallel=N is kept (else JOBS, as `make test` passes it): the
# packager's build below must run the tests.
jobs=$(printf '%s\n' "${DEB_BUILD_OPTIONS:-}" | grep -o 'parallel=[0-9]*' ||
    echo "parallel=${JOBS:-$(nproc)}")
export DEB_BUILD_OPTIONS="$jobs"

arch=$(dpkg --print-architecture)
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
upstream=$(printf '%s\n' "$version" | sed 's/^[0-9]*://; s/-[^-]*$//')
deb=reversi_${version#*:}_$arch.deb
dbgsym=reversi-dbgsym_${version#*:}_$arch.deb

# The working tree as it is, uncommitted changes included; no build output.
copy_tree() {
    mkdir -p "$1"
    if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard |
            xargs -0 sh -c 'for f; do test -e "$f" && printf "%s\0" "$f"; done' sh |
            tar --null -T - -cf -) | tar -C "$1" -xf -
    else
        tar -C "$src" --exclude='./build*' --exclude='./obj-*' --exclude=./debian/reversi \
            -cf - . | tar -C "$1" -xf -
    fi
    # A read-only tree's modes come along; the builds write in the copy.
    chmod -R u+w "$1"
}

# The packager's build in $2/pkg, run through the command in $3 and on (empty: as this
# user), with the unit tests when $1 is "check"; nocheck must not change a byte.
packager_build() {
    check=$1
    dir=$2
    shift 2
    copy_tree "$dir/pkg/reversi"
    (cd "$dir/pkg/reversi" && find . | LC_ALL=C sort) >"$dir/tree.before"
    test $# -eq 0 || chown -R "$user:$group" "$dir"
    options=$DEB_BUILD_OPTIONS
    test "$check" = check || options="$options nocheck"
    "$@" env DEB_BUILD_OPTIONS="$options" \
        sh -c 'cd "$1/pkg/reversi" && dpkg-buildpackage -us -uc -b' sh "$dir" \
        >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; exit 1; }
    test "$check" != check || grep -q '100% tests passed' "$dir/build.log" ||
        { cat "$dir/build.log"; echo "the package build ran no tests"; exit 1; }
    # Only what runs is built: the unit tests, and under nocheck no test at all.
    built=$(cd "$dir/pkg/reversi/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" &&
        find . -type f -perm -u+x -name 'reversi*' | sort | tr '\n' ' ')
    want="./reversi "
    test "$check" != check || want="./reversi ./tests/reversi_tests "
    test "$built" = "$want" || { echo "the $check build made the programs $built"; exit 1; }
    same_bytes "$dir/pkg"
    # `make clean` takes away every tree the packager's build made, and .ci/run's
    # folders (made here by configuring them, as its stages do first).
    for tree in build-sanitize build-clang build-portable; do
        "$@" cmake -S "$dir/pkg/reversi" -B "$dir/pkg/reversi/$tree" -DREVERSI_TESTS=OFF \
            -DREVERSI_BENCH=OFF >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
    done
    "$@" make -s -C "$dir/pkg/reversi" clean >"$dir/clean.log" 2>&1 || { cat "$dir/clean.log"; exit 1; }
    left=$(cd "$dir/pkg/reversi" && find . | LC_ALL=C sort | comm -13 "$dir/tree.before" -)
    test -z "$left" || { printf 'make clean after the package build left:\n%s\n' "$left"; exit 1; }
}

# `make package` at another path under $1, one with a space (where dpkg's own flags leave
# out their map of the path), run through the command in $2 and on.
make_package() {
    dir=$1
    shift
    tree="$dir/a/longer path/reversi"
    copy_tree "$tree"
    test $# -eq 0 || chown -R "$user:$group" "$dir/a"
    "$@" make -s -C "$tree" package BUILD_DIR=build \
        DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" >"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log"; exit 1; }
    same_bytes "$tree/build"
    # `make clean` takes the build away but keeps the packages.
    "$@" make -s -C "$tree" clean BUILD_DIR=build >"$dir/clean.log" 2>&1 ||
        { cat "$dir/clean.log"; exit 1; }
    left=$(ls -A "$tree/build" 2>&1 | LC_ALL=C sort | tr '\n' ' ')
    test "$left" = "$dbgsym $deb " || { echo "make clean after make package left: $left"; exit 1; }
}

same_bytes() {
    for file in $deb $dbgsym; do
        cmp "$scratch/self/pkg/$file" "$1/$file" || { echo "builds of $file differ"; exit 1; }
    done
}

# The packager's build with its tests here; then, where an ordinary user can be switched
# to, both builds again as that user (the tests have run: what counts there is that the
# builds work without root and give the same bytes), else `make package` here.
packager_build check "$scratch/self"
user=nobody
again_as_user=no
if test "$(id -u)" = 0 && command -v setpriv >/dev/null 2>&1 && id "$user" >/dev/null 2>&1; then
    group=$(id -g "$user")
    mkdir -p "$scratch/user/home" "$scratch/user/tmp"
    chown -R "$user:$group" "$scratch/user"
    as_user="setpriv --reuid=$user --regid=$group --clear-groups env HOME=$scratch/user/home
        TMPDIR=$scratch/user/tmp"
    # Split on purpose: the command and its arguments.
    if $as_user test -w "$scratch/user/tmp"; then
        packager_build nocheck "$scratch/user" $as_user
        make_package "$scratch/user" $as_user
        again_as_user=yes
        echo "built again as $user, both ways: same bytes"
    else
        echo "not built again as $user: a directory above $scratch is closed to it"
    fi
else
    echo "not built again as an ordinary user: that needs root, setpriv and a user $user"
fi
test $again_as_user = yes || make_package "$scratch/self"

deb=$scratch/self/pkg/$deb
expected="./usr/games/reversi -rwxr-xr-x root/root
./usr/share/applications/org.example.reversi.desktop -rw-r--r-- root/root
./usr/share/doc/reversi/NEWS.gz -rw-r--r-- root/root
./usr/share/doc/reversi/changelog.gz -rw-r--r-- root/root
./usr/share/doc/reversi/copyright -rw-r--r-- root/root
./usr/share/icons/hicolor/scalable/apps/org.example.reversi.svg -rw-r--r-- root/root
./usr/share/lintian/overrides/reversi -rw-r--r-- root/root
./usr/share/man/man6/reversi.6.gz -rw-r--r-- root/root
./usr/share/metainfo/org.example.reversi.metainfo.xml -rw-r--r-- root/root"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6, $1, $2}' | LC_ALL=C sort)
test "$files" = "$expected" || { printf 'package files:\n%s\n' "$files"; exit 1; }

test "$(dpkg-deb -f "$deb" Section)" = games
test "$(dpkg-deb -f "$deb" Architecture)" = "$arch"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
test "$("$root/usr/games/reversi" --version </dev/null)" = "reversi $upstream"
# gzip -9n: no name, no time stamp, best compression (flags, mtime and XFL bytes of the header).
header=$(od -An -tx1 -j3 -N6 "$root/usr/share/man/man6/reversi.6.gz" | tr -d ' \n')
test "$header" = "000000000002" || { echo "manual's gzip header: $header"; exit 1; }
head -1 "$root/usr/share/doc/reversi/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$'

# Both packages and the build record, as an upload would be checked.
report=$(lintian --display-info "$scratch/self/pkg/reversi_${version#*:}_$arch.changes" 2>&1 |
    grep -v '^running with root privileges' || true)
if printf '%s\n' "$report" | grep -q '^[EW]: \|hardening'; then
    printf 'lintian:\n%s\n' "$report"
    exit 1
fi
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml
desktop-file-validate "$root"/usr/share/applications/*.desktop
# The game starts from the menu with a search path that lacks /usr/games, as root's and a
# desktop's default one do: the entry names the program whole, and there it is. The
# upstream entry keeps the plain name, right under any prefix.
exec=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.example.reversi.desktop")
test "$exec" = /usr/games/reversi || { echo "the package's desktop entry runs '$exec'"; exit 1; }
test -x "$root$exec" || { echo "the desktop entry's $exec is not in the package"; exit 1; }
grep -qx 'Exec=reversi' "$src/data/org.example.reversi.desktop" ||
    { echo "the upstream desktop entry no longer runs plain reversi"; exit 1; }

for name in $(sed -n 's/^Tests: *//p' "$src/debian/tests/control"); do
    PACKAGE_ROOT=$root sh "$src/debian/tests/$name" || { echo "debian/tests/$name failed"; exit 1; }
done
echo "package built the packager's way and by make package, same bytes, checked"
