#!/bin/sh
# Installs the build into a scratch root and checks what lands where, that the installed
# game runs (and refuses a non-terminal), and that the manual renders without warnings.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
test -x "$root/usr/bin/reversi"
test -f "$root/usr/share/man/man6/reversi.6"
status=0
"$root/usr/bin/reversi" </dev/null >/dev/null 2>"$root/err" || status=$?
test "$status" -eq 1
test "$(wc -l <"$root/err")" -eq 1
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -ww -man -Tutf8 -z "$root/usr/share/man/man6/reversi.6" 2>&1)
  test -z "$warnings" || { echo "$warnings"; exit 1; }
fi
echo "installed and ran"
