#!/bin/sh
# The end-to-end tests with tmux hidden from PATH, as on a build machine without it: one
# that runs in tmux is skipped and says why, one on a pseudo-terminal of its own passes.
set -u
. "$(dirname "$0")/path_without.sh"
e2e=$1
tmux=$(command -v tmux) || tmux=
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Every command on PATH but tmux.
path_without "$scratch/bin" tmux
failed=0
fail() { echo "FAIL $case: $*"; sed 's/^/  /' "$scratch/out"; failed=1; }

# case, PATH, the test, what its run must show.
check() {
    case=$1
    status=0
    PATH=$2 "$e2e" --gtest_filter="$3" >"$scratch/out" 2>&1 || status=$?
    test "$status" = 0 || fail "status $status"
    grep -q "$4" "$scratch/out" || fail "no '$4'"
}
tmux_test=Terminal.EnterOn3EPlaysTheMove
check "in tmux" "$scratch/bin" $tmux_test "^\[  SKIPPED \] $tmux_test"
check "the reason" "$scratch/bin" $tmux_test 'needs tmux, and none is on PATH'
check "on a pseudo-terminal" "$scratch/bin" WaysOut.TheGameInTheForegroundEndsWhenTheSessionsShellEnds \
    '^\[  PASSED  \] 1 test'
# And where tmux is, the same test runs.
test -z "$tmux" || check "tmux there" "$PATH" $tmux_test '^\[  PASSED  \] 1 test'
exit $failed
