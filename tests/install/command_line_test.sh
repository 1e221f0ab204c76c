#!/bin/sh
# The three answers of the command line, with standard input and output not a terminal:
# none of them may need one.
set -u
game=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
fail() { echo "FAIL $case: $*"; failed=1; }

# case, expected status, stdout, then one stderr line's parts; "" for an empty stream.
check() {
    case=$1 want=$2 want_out=$3 want_err=$4
    shift 4
    status=0
    "$game" "$@" </dev/null >"$out" 2>"$err" || status=$?
    test "$status" -eq "$want" || fail "status $status, expected $want"
    case $want_out in
      "") test ! -s "$out" || fail "unexpected output: $(cat "$out")" ;;
      *) grep -q -- "$want_out" "$out" || fail "no '$want_out' in: $(cat "$out")" ;;
    esac
    case $want_err in
      "") test ! -s "$err" || fail "unexpected error: $(cat "$err")" ;;
      *) test "$(wc -l <"$err")" -eq 1 || fail "stderr is not one line: $(cat "$err")"
         grep -q -- "$want_err" "$err" || fail "no '$want_err' in: $(cat "$err")" ;;
    esac
}

check help 0 '^Usage: reversi \[--help | --version\]$' "" --help
check "help names the manual" 0 'man 6 reversi' "" --help
check "help names the manual in the source tree" 0 'man -l doc/reversi\.6' "" --help
check version 0 '^reversi 3.0$' "" --version
check "unknown argument named" 2 "" "'foo'" foo
check "unknown argument points to --help" 2 "" "reversi --help" foo
check "unknown option" 2 "" "'--helpme'" --helpme
check "no argument wants a terminal" 1 "" "must be a terminal"

case="version is the whole output"
test "$("$game" --version </dev/null)" = "reversi 3.0" || fail "$("$game" --version)"
check "a control byte in an argument shows as ?" 2 "" "'a?b?'" "$(printf 'a\033b\177')"

# An answer that cannot be written is a failure with its reason, never a silent 0.
if test -w /dev/full; then
    for option in --help --version; do
        case="$option to a full disk"
        status=0
        "$game" "$option" </dev/null >/dev/full 2>"$err" || status=$?
        test "$status" -eq 1 || fail "status $status, expected 1"
        grep -q "^reversi: write error: No space left on device$" "$err" ||
            fail "no write error in: $(cat "$err")"
    done
fi
exit $failed
