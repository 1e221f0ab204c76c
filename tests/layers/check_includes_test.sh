#!/bin/sh
# The include check against planted includes: each line below adds one include to a copy
# of src/ and says whether the check must let it pass. Usage: check_includes_test.sh [source root]
set -eu
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check="$root/tests/layers/check_includes.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/check_includes.XXXXXX")
# The copy keeps the tree's modes, which may be read-only: made writable to plant and to go.
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failures=0
while IFS='|' read -r file include verdict; do
  [ -n "$file" ] || continue
  rm -rf "$work/src"
  cp -R "$root/src" "$work/src"
  chmod -R u+w "$work/src"
  printf '#include %s\n' "$include" >>"$work/src/$file"
  if sh "$check" "$work" >"$work/out" 2>&1; then got=passes; else got=refused; fi
  if [ "$got" != "$verdict" ]; then
    echo "$file including $include: the check $got, but it must be $verdict"
    sed 's/^/  /' "$work/out"
    failures=$((failures + 1))
  fi
done <<'CASES'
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
CASES
[ $failures -eq 0 ] || exit 1
echo "every planted include was judged as it must be"
