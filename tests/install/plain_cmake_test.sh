#!/bin/sh
# As a packager builds the game, with plain CMake and no wrapper: BUILD_TESTING=OFF builds
# the game alone, looking for no GoogleTest; two Release builds of the same source at two
# paths, one with a space (where dpkg's flags leave their path map out), its build folder
# inside the tree and outside a read-only one, give the same stripped binary; and with
# the tests, a configure without tmux on PATH says once that the end-to-end tests will be
# skipped.
set -eu
. "$(dirname "$0")/path_without.sh"
src=$1
jobs=${JOBS:-$(nproc)}
# Run from `make test`, this must not inherit its build settings.
unset MAKEFLAGS MFLAGS MAKELEVEL CMAKE_GENERATOR CMAKE_BUILD_PARALLEL_LEVEL CXXFLAGS LDFLAGS
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The sources without their history or any build folder already in them.
copy_tree() {
    mkdir -p "$1"
    tar -C "$src" --exclude=./.git --exclude-tag-all=CMakeCache.txt --exclude='./obj-*' \
        -cf - . | tar -C "$1" -xf -
    chmod -R u+w "$1"
}
one=$scratch/one/reversi
two="$scratch/two with a space/reversi"
copy_tree "$one"
copy_tree "$two"
chmod -R a-w "$two"

# $1 the source, $2 the build folder.
game_alone() {
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$scratch/log" 2>&1 &&
        cmake --build "$2" -j "$jobs" >>"$scratch/log" 2>&1 || { cat "$scratch/log"; fail "build in $2"; }
    ! grep -q '^GTest_DIR\|^REVERSI_GTEST' "$2/CMakeCache.txt" &&
        ! grep -q 'GoogleTest' "$scratch/log" ||
        fail "BUILD_TESTING=OFF still looked for GoogleTest"
    test ! -e "$2/tests" || fail "BUILD_TESTING=OFF still made the tests' folder"
    test "$(ctest --test-dir "$2" -N 2>&1 | sed -n 's/^Total Tests: //p')" = 0 ||
        fail "BUILD_TESTING=OFF still registered tests"
    strip -o "$2/reversi.stripped" "$2/reversi"
}
game_alone "$one" "$one/build"
game_alone "$two" "$scratch/two with a space/build"
cmp "$one/build/reversi.stripped" "$scratch/two with a space/build/reversi.stripped" ||
    fail "the two paths gave different binaries"
for path in "$one" "$scratch"; do
    ! grep -qF "$path" "$one/build/reversi" || fail "the game holds its path $path"
done

# Every command on PATH but tmux, and a configure with the tests.
path_without "$scratch/bin" tmux
PATH=$scratch/bin cmake -S "$one" -B "$scratch/with-tests" >"$scratch/log" 2>&1 ||
    { cat "$scratch/log"; echo "SKIP: no tests to configure without GoogleTest"; exit 77; }
grep -q 'GoogleTest not found' "$scratch/log" &&
    { echo "SKIP: no GoogleTest, so no end-to-end tests to skip"; exit 77; }
said=$(grep -c 'tmux not found: the end-to-end tests that run in it will be skipped' "$scratch/log") || :
test "$said" = 1 || { cat "$scratch/log"; fail "configure without tmux said it $said times, not once"; }
echo "the game alone without GoogleTest, the same bytes at two paths, tmux's absence said once"
