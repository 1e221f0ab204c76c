#!/bin/sh
# The include check as the build runs it, in a copy of the tree built with plain CMake: a
# new header that nothing compiles, including the printer's header from ui/, stops the
# build before any file is compiled, with a compiler's error that names the file, the line
# and the rule; the build goes on once the include is gone. And every header of the game
# is read from src/, the one include folder, so an editor's jump lands there.
# Usage: build_fence_test.sh SOURCE_ROOT
set -eu
src=$(cd "$1" && pwd)
# Run from `make test`, this must not inherit its variables.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD_DIR CMAKE_FLAGS
jobs=${JOBS:-$(nproc)}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/build_fence.XXXXXX")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tree=$scratch/tree
mkdir "$tree"
for item in CMakeLists.txt src scripts doc data NEWS LICENSE; do
  cp -R "$src/$item" "$tree/"
done
chmod -R u+w "$tree"
build=$scratch/build
cmake -S "$tree" -B "$build" -DBUILD_TESTING=OFF >"$scratch/log" 2>&1 ||
  { cat "$scratch/log"; fail "configure"; }

# One include folder of ours, src/ (and the generated version header's).
folders=$(grep -o -e '-I[^ "]*' "$build/compile_commands.json" | LC_ALL=C sort -u)
want=$(printf '%s\n' "-I$build/generated" "-I$tree/src" | LC_ALL=C sort -u)
test "$folders" = "$want" || fail "the include folders are $folders, not $want"

printf '#include "platform/services/printer.h"\n' >"$tree/src/ui/planted.h"
if cmake --build "$build" --target reversi -j "$jobs" >"$scratch/log" 2>&1; then
  cat "$scratch/log"
  fail "the build went on past ui/ including the printer's header"
fi
said='src/ui/planted.h:1: error: #include "platform/services/printer.h" crosses an arrow: ui (reversi_ui) may not use platform/services (reversi_services), which only the program links; the game reaches it through the Console of platform/console.h.'
grep -qF "$said" "$scratch/log" || { cat "$scratch/log"; fail "the build did not say: $said"; }
compiled=$(find "$build" -name '*.o')
test -z "$compiled" || fail "compiled before the check stopped the build: $compiled"

rm "$tree/src/ui/planted.h"
cmake --build "$build" --target reversi_includes -j "$jobs" >"$scratch/log" 2>&1 ||
  { cat "$scratch/log"; fail "the check still refused with the include gone"; }
echo "the build stops at an include against the arrows, saying which, and reads src/"
