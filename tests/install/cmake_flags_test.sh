#!/bin/sh
# CMAKE_FLAGS given once do not stick in the build folder: a plain `make build` after
# `make build CMAKE_FLAGS=-DREVERSI_ASSERTS=OFF` builds with assertions again, and says so;
# quoted values work on every run; going back from flags that chose the compiler stops,
# saying how to start over.
set -eu
src=$1
# Run from `make test`, this must not inherit its build directory or flags.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD_DIR CMAKE_FLAGS
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run_make() { make -s -C "$src" build BUILD_DIR="$scratch/build" JOBS="${JOBS:-$(nproc)}" "$@"; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$scratch/build/CMakeCache.txt"; }

# A value with a blank, quoted as the shell quotes it: one setting, kept whole, recorded as
# given, and the same flags again are no change.
quoted="-DCMAKE_CXX_FLAGS='-O1 -g' -DREVERSI_BENCH=OFF"
for run in first second; do
    run_make CMAKE_FLAGS="$quoted" >"$scratch/log" 2>&1 ||
        { cat "$scratch/log"; echo "the $run run with quoted CMAKE_FLAGS failed"; exit 1; }
done
test "$(setting CMAKE_CXX_FLAGS)" = "-O1 -g" ||
    { echo "CMAKE_CXX_FLAGS is '$(setting CMAKE_CXX_FLAGS)', not '-O1 -g'"; exit 1; }
test "$(cat "$scratch/build/cmake_flags.txt")" = "$quoted" ||
    { echo "recorded: $(cat "$scratch/build/cmake_flags.txt")"; exit 1; }
! grep -q 'back to the defaults' "$scratch/log" || { cat "$scratch/log"; echo "the same flags were reset"; exit 1; }

run_make CMAKE_FLAGS=-DREVERSI_ASSERTS=OFF >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
test "$(setting CMAKE_CXX_FLAGS)" = "" || { echo "the quoted flags stuck"; exit 1; }
test "$(setting REVERSI_ASSERTS)" = OFF || { echo "CMAKE_FLAGS were not applied"; exit 1; }
run_make >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
test "$(setting REVERSI_ASSERTS)" = ON ||
    { cat "$scratch/log"; echo "the last build's CMAKE_FLAGS stuck in the build folder"; exit 1; }
grep -q 'made with CMAKE_FLAGS="-DREVERSI_ASSERTS=OFF"' "$scratch/log" ||
    { cat "$scratch/log"; echo "the reset was not said"; exit 1; }
grep -q -- '-UNDEBUG' "$scratch/build/compile_commands.json" ||
    { echo "the game was not compiled with assertions again"; exit 1; }

# A folder whose compiler CMAKE_FLAGS chose (as its record says, which saves a build),
# then other flags: CMake's cache cannot take that back.
printf '%s\n' -DCMAKE_CXX_COMPILER=c++ >"$scratch/build/cmake_flags.txt"
if run_make >"$scratch/log" 2>&1; then
    cat "$scratch/log"; echo "the build went on past a change of the compiler"; exit 1
fi
grep -q 'start over with rm -rf' "$scratch/log" || { cat "$scratch/log"; echo "no word on how to start over"; exit 1; }
echo "CMAKE_FLAGS reconfigure the build folder, or stop with how to start over"
