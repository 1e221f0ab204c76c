#!/bin/sh
# Every #include "dir/..." in src/ against the arrows between the libraries, and the curses
# headers outside the terminal code. Prints one line per include against them, naming the
# two directories, and fails if there is any. Usage: check_includes.sh [source root]
set -eu
root=${1:-$(dirname "$0")/../..}
cd "$root/src"

# Which directories a directory's files may include from, itself included.
allowed() {
  case $1 in
    platform) echo "platform" ;;
    core) echo "core" ;;
    engine) echo "engine core platform" ;;
    io) echo "io core platform" ;;
    ui) echo "ui core engine io platform" ;;
    *) echo "" ;;
  esac
}

faults=0
for dir in */; do
  dir=${dir%/}
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [ -f "$file" ] || continue
    # "dir/name.h" for every quoted include.
    for target in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
      to=${target%%/*}
      why="$dir may not use $to"
      for a in $(allowed "$dir"); do [ "$to" = "$a" ] && why=; done
      # io's commands say where play continues, and take only that header from ui.
      [ "$dir/$target" = "io/ui/next.h" ] && why=
      # The terminal is linked by the program alone.
      case $target in
        platform/terminal*)
          case $file in platform/terminal*) ;; *) why="only the program uses the terminal" ;; esac ;;
      esac
      if [ -n "$why" ]; then
        echo "src/$file: includes \"$target\", but $why"
        faults=$((faults + 1))
      fi
    done
    if grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<n?curses' "$file"; then
      case $file in
        platform/terminal*) ;;
        *) echo "src/$file: only platform/terminal* may include curses"; faults=$((faults + 1)) ;;
      esac
    fi
  done
done
[ $faults -eq 0 ] || exit 1
echo "every include follows the arrows"
