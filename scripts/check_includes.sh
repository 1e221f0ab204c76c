#!/bin/sh
# Every include in src/ against the arrows between the libraries, as CMake wrote them from
# their link lines (the build folder's arrows.txt): one of our headers ("dir/name.h" or
# <dir/name.h>) whose library the including file's library does not link, curses outside
# the library that links ncursesw, and a system header in a library that may use only
# standard C++. Prints one line per such include, as a compiler's error (file:line:),
# saying which layer may not use which and what it may use, and fails if there is any.
# The build runs it before compiling anything; the files of src/ itself (the program's
# own, which puts the libraries together) are not checked.
# Usage: check_includes.sh ARROWS [SOURCE_ROOT]
set -eu
arrows=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=${2:-$(dirname "$0")/..}
cd "$root/src"
find . -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | LC_ALL=C sort |
    LC_ALL=C awk -v arrows="$arrows" '
function folder(path) { return sub(/\/[^\/]*$/, "", path) ? path : "" }
function may(layer, target,   to) {
  if (target in alone) return (layer SUBSEP target) in reaches
  return (layer SUBSEP folder(target)) in reaches
}
function fault(text) { printf "src/%s:%d: error: %s\n", file, line, text; faults++ }
BEGIN {
  while ((getline entry <arrows) > 0) {
    if (entry ~ /^#/ || entry == "") continue
    n = split(entry, field, "|")
    if (n < 5) { print "check_includes.sh: " arrows ": not an arrows line: " entry; exit 2 }
    name = field[2]; library[name] = field[1]; libraries++; kinds[name] = " " field[4] " "
    instead[name] = field[5]; may_use[name] = field[3]
    if (name ~ /\.h$/) alone[name] = 1
    split(field[3], reach, " ")
    for (r in reach) reaches[name SUBSEP reach[r]] = 1
    top = name; sub(/\/.*/, "", top); ours[top] = 1
    if (kinds[name] ~ / curses /) curses_users = curses_users (curses_users ? ", " : "") name
  }
  if (!libraries) { print "check_includes.sh: no arrows in " arrows; exit 2 }
}
{
  file = $0; dir = folder(file); line = 0
  if (!(dir in library)) {
    line = 1
    fault(dir " is no library'"'"'s folder: each folder of src/ is one, in CMakeLists.txt")
    next
  }
  while ((getline text <file) > 0) {
    line++
    if (text !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) continue
    spelled = text; sub(/^[ \t]*#[ \t]*include[ \t]*/, "", spelled)
    close_mark = substr(spelled, 1, 1) == "<" ? ">" : "\""
    target = substr(spelled, 2); end = index(target, close_mark)
    if (!end) continue
    target = substr(target, 1, end - 1); spelled = substr(spelled, 1, end + 1)
    top = target; sub(/\/.*/, "", top)
    if (close_mark == ">" && !(top in ours && target ~ /\//)) {
      if (target ~ /^n?curses|^term\.h$/) {
        if (kinds[dir] !~ / curses /)
          fault("#include " spelled " uses curses, which only " curses_users " (" \
                library[curses_users] ") links; the game draws on the TextScreen of " \
                "platform/screen/text_screen.h and reaches the terminal through the " \
                "Console of platform/console.h")
      } else if (kinds[dir] !~ / system / && target ~ /[\/.]/) {
        fault("#include " spelled " is a system header, but " dir " (" library[dir] \
              ") may use only standard C++ headers: it reaches the system through the " \
              "platform'"'"'s interfaces (platform/console.h)")
      }
      continue
    }
    if (may(dir, target)) continue
    owner = target in alone ? target : folder(target)
    why = dir " (" library[dir] ") may not use " owner
    if (owner in library) {
      why = why " (" library[owner] ")"
      used = 0
      for (other in library) if (other != owner && may(other, target)) used = 1
      if (!used) why = why ", which only the program links"
      if (instead[owner] != "") why = why "; " instead[owner]
    } else {
      why = why ", which is no library'"'"'s folder"
    }
    list = may_use[dir]; gsub(/ /, ", ", list)
    fault("#include " spelled " crosses an arrow: " why ". " dir " may use " list \
          " (the arrows are the target_link_libraries lines of CMakeLists.txt)")
  }
  close(file)
}
END {
  if (faults) exit 1
  print "every include follows the arrows"
}'
