#!/bin/sh
# Every include of one of our headers in src/ ("dir/..." or <dir/...>) against the arrows
# between the folders, the curses headers outside the terminal's folder, and the system's
# own headers in the folders that may use only standard C++. Prints one line per include
# against them, naming the two folders, and fails if there is any.
# Usage: check_includes.sh [source root]
set -eu
root=${1:-$(dirname "$0")/../..}
cd "$root/src"

# What a folder's files may include, itself included: a folder, or one header of a folder.
# The game's layers see the platform's pure part (its interfaces, the screen, the keys),
# never files/, services/ or terminal/, which only the program puts together; io turns
# boards into bytes and needs of the platform only the time a saved game records, and
# the engine only the random source.
allowed() {
  case $1 in
    platform/screen) echo "platform/screen" ;;
    platform/keys) echo "platform/keys platform/screen platform" ;;
    platform) echo "platform platform/screen" ;;
    platform/signal_safe) echo "platform/signal_safe" ;;
    platform/files) echo "platform/files platform/signal_safe platform platform/screen" ;;
    platform/services) echo "platform/services platform/signal_safe platform platform/screen" ;;
    platform/terminal)
      echo "platform/terminal platform/signal_safe platform platform/keys platform/screen"
      ;;
    core) echo "core" ;;
    engine) echo "engine core platform/random.h" ;;
    io) echo "io core platform/local_time.h" ;;
    ui) echo "ui core engine io platform platform/screen platform/keys" ;;
    *) echo "" ;;
  esac
}

# The folders that reach the system only through the platform's interfaces: of the
# headers in angle brackets, they may include the standard C++ ones (<string>, <cstdio>)
# and ours, never a system header (<fcntl.h>, <unistd.h>, <sys/stat.h>).
standard_cpp_only() {
  case $1 in
    core | engine | io | ui | platform | platform/screen | platform/keys) return 0 ;;
    *) return 1 ;;
  esac
}
# Our own headers are named from src/: their first folder is one of these.
ours() {
  case $1 in
    core/* | engine/* | io/* | ui/* | platform/*) return 0 ;;
    *) return 1 ;;
  esac
}
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*'

faults=0
for file in $(find . -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort); do
  dir=${file%/*}
  quoted=$(sed -n "s/${include_line}\"\([^\"]*\)\".*/\1/p" "$file")
  angled=$(sed -n "s/${include_line}<\([^>]*\)>.*/\1/p" "$file")
  # A header in angle brackets that is not ours and has a dot or a folder in its name is
  # the system's: standard C++ headers have neither.
  mine=
  for target in $angled; do
    if ours "$target"; then
      mine="$mine $target"
    elif standard_cpp_only "$dir"; then
      case $target in
        */* | *.*)
          echo "src/$file: includes <$target>, but $dir may use only standard C++ headers"
          faults=$((faults + 1))
          ;;
      esac
    fi
  done
  # dir/name.h for every include of ours, in quotes or in angle brackets.
  for target in $quoted $mine; do
    to=${target%/*}
    why="$dir may not use $to"
    for a in $(allowed "$dir"); do [ "$to" = "$a" ] || [ "$target" = "$a" ] && why=; done
    if [ -n "$why" ]; then
      echo "src/$file: includes $target, but $why"
      faults=$((faults + 1))
    fi
  done
  if grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<n?curses|^[[:space:]]*#[[:space:]]*include[[:space:]]*<term\.h>' "$file"; then
    case $dir in
      platform/terminal) ;;
      *) echo "src/$file: only platform/terminal/ may include curses"; faults=$((faults + 1)) ;;
    esac
  fi
done
[ $faults -eq 0 ] || exit 1
echo "every include follows the arrows"
