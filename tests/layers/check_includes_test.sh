#!/bin/sh
# The include check against planted includes: each case adds one include to a file (a new
# header when the file is not there: header-only code, which nothing compiles) of a copy of
# src/ and says whether the check must let it pass. A refusal must name the file and line
# and the rule, as the build shows it. The cases are the lines below, or the one given.
# Usage: check_includes_test.sh SOURCE_ROOT ARROWS [FILE|INCLUDE|passes or refused]
set -eu
root=$(cd "$1" && pwd)
arrows=$2
check="$root/scripts/check_includes.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/check_includes.XXXXXX")
# The copy keeps the tree's modes, which may be read-only: made writable to plant and to go.
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failures=0
judge() {
  file=$1 include=$2 verdict=$3
  rm -rf "$work/src"
  cp -R "$root/src" "$work/src"
  chmod -R u+w "$work/src"
  printf '#include %s\n' "$include" >>"$work/src/$file"
  line=$(wc -l <"$work/src/$file" | tr -d ' ')
  if sh "$check" "$arrows" "$work" >"$work/out" 2>&1; then got=passes; else got=refused; fi
  said=yes
  if [ "$got" = refused ]; then
    # Which layer may not use which, or the rule of curses or of standard C++ alone.
    grep -qF "src/$file:$line: error: #include $include " "$work/out" &&
      grep -Eq ' may not use .* may use | uses curses, which only | may use only standard C\+\+' "$work/out" ||
      said=no
  fi
  if [ "$got" != "$verdict" ] || [ $said = no ]; then
    if [ $said = no ]; then
      echo "$file including $include: the check refused it without naming the file, the line and the rule"
    else
      echo "$file including $include: the check $got, but it must be $verdict"
    fi
    sed 's/^/  /' "$work/out"
    failures=$((failures + 1))
  fi
}

if [ $# -ge 3 ]; then
  printf '%s\n' "$3"
else
  cat <<'CASES'
ui/commands.cpp|"platform/services/printer.h"|refused
ui/commands.cpp|"platform/services/clock.h"|refused
ui/commands.cpp|"platform/files/posix_files.h"|refused
ui/commands.cpp|"platform/terminal/terminal.h"|refused
ui/commands.cpp|<curses.h>|refused
ui/commands.cpp|"platform/screen/utf8.h"|passes
io/saved_game.cpp|"ui/next.h"|refused
io/saved_game.cpp|"platform/console.h"|refused
io/saved_game.cpp|"platform/keys/key_map.h"|refused
io/saved_game.cpp|"platform/screen/text_screen.h"|refused
io/saved_game.cpp|"platform/local_time.h"|passes
engine/weights.cpp|"platform/console.h"|refused
engine/weights.cpp|"ui/game.h"|refused
engine/weights.cpp|"platform/random.h"|passes
core/position.cpp|"platform/random.h"|refused
platform/keys/key_map.cpp|"ui/line_editor.h"|refused
platform/screen/cp437.cpp|"platform/services/printer.h"|refused
ui/commands.cpp|<platform/services/printer.h>|refused
ui/commands.cpp|<platform/files/fd.h>|refused
ui/commands.cpp|<platform/screen/utf8.h>|passes
ui/commands.cpp|<sys/stat.h>|refused
ui/commands.cpp|<cstdio>|passes
engine/weights.cpp|<platform/services/clock.h>|refused
engine/weights.cpp|<fcntl.h>|refused
engine/weights.cpp|<unistd.h>|refused
engine/weights.cpp|<platform/random.h>|passes
io/saved_game.cpp|<platform/console.h>|refused
platform/keys/key_map.cpp|<poll.h>|refused
platform/files/fd.h|<unistd.h>|passes
core/position.h|<cassert>|passes
platform/screen/cp437.cpp|"platform/keys/key_map.h"|refused
platform/console.h|"platform/keys/terminal_key.h"|refused
platform/files/fd.h|"platform/services/clock.h"|refused
platform/services/clock.cpp|"platform/files/fd.h"|refused
platform/keys/key_map.cpp|"platform/console.h"|passes
platform/terminal/input.cpp|"platform/keys/key_decoder.h"|passes
ui/planted.h|"platform/services/printer.h"|refused
ui/planted.h|<ncursesw/curses.h>|refused
CASES
fi >"$work/cases"
while IFS='|' read -r file include verdict; do
  [ -n "$file" ] || continue
  judge "$file" "$include" "$verdict"
done <"$work/cases"
[ $failures -eq 0 ] || exit 1
echo "every planted include was judged as it must be"
