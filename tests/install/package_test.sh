#!/bin/sh
# Builds the Debian package twice from copies of the tree in two scratch directories and
# checks that the two are the same bytes, what the package holds, and lintian's verdict.
set -eu
src=$1
# Skipped on a machine without the packaging tools; CI installs them, so there it fails.
skip() {
    test -z "${CI:-}" || { echo "FAIL: $1"; exit 1; }
    echo "SKIP: $1"
    exit 77
}
for tool in dpkg-buildflags dh dpkg-deb; do
    command -v $tool >/dev/null 2>&1 || skip "no $tool (Debian: debhelper)"
done
(cd "$src" && dpkg-checkbuilddeps) || skip "build dependencies missing"
# Run from `make test`, this must not inherit its build directory or flags.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD_DIR CMAKE_FLAGS
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || true)}
export SOURCE_DATE_EPOCH
test -n "$SOURCE_DATE_EPOCH" || unset SOURCE_DATE_EPOCH

# The working tree as it is, uncommitted changes included; no build output.
copy_tree() {
    mkdir -p "$1"
    if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard |
            xargs -0 sh -c 'for f; do test -e "$f" && printf "%s\0" "$f"; done' sh |
            tar --null -T - -cf -) | tar -C "$1" -xf -
    else
        tar -C "$src" --exclude='./build*' --exclude=./debian/reversi -cf - . | tar -C "$1" -xf -
    fi
}
for tree in one a/longer/path/two; do
    copy_tree "$scratch/$tree"
    make -s -C "$scratch/$tree" package BUILD_DIR=build >"$scratch/build.log" 2>&1 ||
        { cat "$scratch/build.log"; exit 1; }
done
deb=$scratch/one/build/reversi_3.0_amd64.deb
cmp "$deb" "$scratch/a/longer/path/two/build/reversi_3.0_amd64.deb" ||
    { echo "two builds of the package differ"; exit 1; }

expected="./usr/games/reversi -rwxr-xr-x root/root
./usr/share/doc/reversi/changelog.gz -rw-r--r-- root/root
./usr/share/doc/reversi/copyright -rw-r--r-- root/root
./usr/share/lintian/overrides/reversi -rw-r--r-- root/root
./usr/share/man/man6/reversi.6.gz -rw-r--r-- root/root"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6, $1, $2}' | sort)
test "$files" = "$expected" || { printf 'package files:\n%s\n' "$files"; exit 1; }

test "$(dpkg-deb -f "$deb" Section)" = games
root=$scratch/root
dpkg-deb -x "$deb" "$root"
test "reversi $(dpkg-deb -f "$deb" Version)" = "$("$root/usr/games/reversi" --version </dev/null)"
# gzip -9n: no name, no time stamp, best compression (flags, mtime and XFL bytes of the header).
header=$(od -An -tx1 -j3 -N6 "$root/usr/share/man/man6/reversi.6.gz" | tr -d ' \n')
test "$header" = "000000000002" || { echo "manual's gzip header: $header"; exit 1; }
head -1 "$root/usr/share/doc/reversi/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$'

if command -v lintian >/dev/null 2>&1; then
    report=$(lintian --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
    if printf '%s\n' "$report" | grep -q '^[EW]: \|hardening'; then
        printf 'lintian:\n%s\n' "$report"
        exit 1
    fi
else
    test -z "${CI:-}" || { echo "FAIL: no lintian"; exit 1; }
    echo "lintian not installed: its verdict not checked"
fi
echo "package built twice, same bytes"
