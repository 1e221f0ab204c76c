#!/bin/sh
# `make dist` in the repository and in a clone of it elsewhere, under other umasks,
# locales, time zones, file dates and git settings, gives the same bytes; the tarball holds
# the last commit's files under reversi-VERSION/ (all of the source, manual, data, tests
# and their fixtures, nothing that is not committed), owned by root, mode 0644 or 0755 as
# committed, dated the commit's time.
set -eu
src=$1
command -v git >/dev/null 2>&1 || { echo "SKIP: no git"; exit 77; }
head=$(git -C "$src" rev-parse --verify -q HEAD 2>&1) ||
    { echo "SKIP: not a git repository here (a release tarball has none): $head"; exit 77; }
# Run from `make test`, this must not inherit its variables.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD_DIR CMAKE_FLAGS GIT_DIR GIT_WORK_TREE
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
version=$(sed -n 's/^project(reversi VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")
name=reversi-$version
# git's own settings for this test's runs: none, and then a user's that would change modes
# and line ends if they were let in.
mkdir "$scratch/home" "$scratch/other-home"
printf '[tar]\n\tumask = 0\n[core]\n\tautocrlf = true\n[safe]\n\tdirectory = *\n' \
    >"$scratch/other-home/.gitconfig"
printf '[safe]\n\tdirectory = *\n' >"$scratch/home/.gitconfig"

(umask 022 && HOME=$scratch/home LC_ALL=C TZ=UTC make -s -C "$src" dist BUILD_DIR="$scratch/one") \
    >/dev/null 2>"$scratch/one.err" || { cat "$scratch/one.err"; fail "make dist"; }
clone=$scratch/a/much/longer/path/reversi
(umask 077 && HOME=$scratch/home git clone -q "$src" "$clone") || fail "git clone"
git -C "$clone" checkout -q --detach "$head"
find "$clone" -path "$clone/.git" -prune -o -exec touch -h -d '2001-02-03 04:05:06' {} +
(umask 002 && cd "$clone" && HOME=$scratch/other-home LC_ALL=C.UTF-8 LANG=C.UTF-8 \
    TZ=Pacific/Kiritimati make -s dist) >/dev/null 2>"$scratch/two.err" ||
    { cat "$scratch/two.err"; fail "make dist in the clone"; }
tarball=$scratch/one/$name.tar.gz
cmp "$tarball" "$clone/build/$name.tar.gz" || fail "two runs gave different bytes"

# No name or date in the gzip header: byte 3 holds no FNAME flag, bytes 4-7 are zero.
header=$(od -An -tu1 -j3 -N5 "$tarball" | tr -s ' ')
test "$header" = " 0 0 0 0 0" || fail "gzip header flags and date:$header"

# The files: exactly the committed ones, less those .gitattributes leaves out.
committed=$scratch/committed
git -C "$src" ls-tree -r --name-only HEAD | LC_ALL=C sort >"$committed"
# A folder left out takes its files along.
awk -F/ '{ p = $1; print p; for (i = 2; i <= NF; i++) { p = p "/" $i; print p } }' "$committed" |
    LC_ALL=C sort -u >"$scratch/paths"
(cd "$src" && git check-attr --stdin export-ignore <"$scratch/paths") |
    sed -n 's/: export-ignore: set$//p' >"$scratch/ignored"
awk 'NR == FNR { ignored[$0] = 1; next }
     { p = ""; n = split($0, part, "/"); keep = 1
       for (i = 1; i <= n; i++) { p = p (i > 1 ? "/" : "") part[i]; if (p in ignored) keep = 0 }
       if (keep) print }' "$scratch/ignored" "$committed" >"$scratch/want"
tar -tzf "$tarball" | grep -v '/$' | sed "s|^$name/||" | LC_ALL=C sort >"$scratch/got"
missing=$(comm -23 "$scratch/want" "$scratch/got")
extra=$(comm -13 "$scratch/want" "$scratch/got")
test -z "$missing" || fail "left out: $missing"
test -z "$extra" || fail "not committed: $extra"
# Everything a build, its tests and an install use is in it.
for dir in src tests doc data bench fuzz scripts; do
    grep -q "^$dir/" "$scratch/got" || fail "nothing of $dir/"
    test "$(grep -c "^$dir/" "$committed")" = "$(grep -c "^$dir/" "$scratch/got")" ||
        fail "not every file of $dir/"
done
for file in CMakeLists.txt Makefile README.md NEWS LICENSE; do
    grep -qxF "$file" "$scratch/got" || fail "no $file"
done

# Owners, modes and dates: root, the committed mode, the commit's time.
date=$(TZ=UTC date -d "@$(git -C "$src" log -1 --format=%ct HEAD)" '+%Y-%m-%d %H:%M:%S')
git -C "$src" ls-tree -r HEAD | sed -n 's/^100755 blob [0-9a-f]*\t//p' >"$scratch/executable"
TZ=UTC tar --numeric-owner --full-time -tvzf "$tarball" | grep -v '^g' |
    while read -r mode owner size day time path; do
        test "$owner" = 0/0 || fail "$path: owner $owner"
        test "$day $time" = "$date" || fail "$path: dated $day $time, not $date"
        case $path in */) want=drwxr-xr-x ;; *)
            if grep -qxF "${path#"$name"/}" "$scratch/executable"; then want=-rwxr-xr-x
            else want=-rw-r--r--; fi ;;
        esac
        test "$mode" = "$want" || fail "$path: mode $mode, not $want"
        : "$size"
    done
