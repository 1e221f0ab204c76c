#!/bin/sh
# `make test` names each skipped test with its reason, as ctest alone does not: run on a
# tree of its own whose tests are one that passes, a script that skips (status 77 and a
# "SKIP: " line) and one that skips as GoogleTest reports it, with the project's own
# Makefile and the scripts it runs.
set -u
src=$1
# Run from `make test`, this must not inherit its variables.
unset MAKEFLAGS MFLAGS MAKELEVEL JOBS DEB_BUILD_OPTIONS BUILD_DIR CMAKE_FLAGS CTEST_ARGS
command -v tmux >/dev/null || { echo "SKIP: make test needs tmux"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir -p "$tree"
cp "$src/Makefile" "$tree/"
cp -R "$src/scripts" "$tree/" && chmod -R u+w "$tree/scripts"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(skips NONE)
enable_testing()
add_test(NAME Tree.Passes COMMAND true)
add_test(NAME Tree.ScriptSkips COMMAND sh -c "echo 'SKIP: the widget is not installed'; exit 77")
set_tests_properties(Tree.ScriptSkips PROPERTIES SKIP_RETURN_CODE 77)
# What a GTEST_SKIP prints, and how the discovered GoogleTest tests are told a skip.
add_test(NAME Tree.GoogleTestSkips COMMAND sh -c
         "printf '[ RUN      ] Tree.GoogleTestSkips\\ntree.cpp:3: Skipped\\nno display to draw on\\n[  SKIPPED ] Tree.GoogleTestSkips (0 ms)\\n'")
set_tests_properties(Tree.GoogleTestSkips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
CMAKE
out=$(make -C "$tree" test JOBS=2 2>&1)
status=$?
failed=0
fail() { echo "FAIL: $*"; failed=1; }
test $status = 0 || fail "make test exited with $status"
for line in "Skipped tests, and why:" \
    "  Tree.ScriptSkips: the widget is not installed" \
    "  Tree.GoogleTestSkips: no display to draw on"; do
    printf '%s\n' "$out" | grep -qxF -e "$line" || fail "no line '$line'"
done
printf '%s\n' "$out" | grep -q "Tree.Passes:" && fail "a test that passed is listed as skipped"
test $failed = 0 || printf '%s\n' "$out"
exit $failed
