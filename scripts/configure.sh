#!/bin/sh
# Configures BUILD_DIR with CMake for the Makefile's steps: the steps' own -D options, then
# the caller's CMAKE_FLAGS, which the folder records as given (quotes and all:
# "-DCMAKE_CXX_FLAGS='-O1 -g'" is one -D, as the shell reads it). CMake keeps every -D in
# its cache, so other flags first take the recorded ones' settings back to their defaults
# (-U), and `make build` after `make build CMAKE_FLAGS=-DREVERSI_ASSERTS=OFF` has
# assertions again. A compiler that CMAKE_FLAGS change in an existing folder makes CMake
# itself empty the cache and configure it anew (it says so), which drops every earlier -D;
# going back from flags that chose the compiler cannot be said with -U: that stops, with
# how to start over. Ninja when the machine has it; a folder keeps the generator it was
# made with.
# Usage: configure.sh BUILD_DIR PREFIX CMAKE_FLAGS [-D option]...
set -eu
build_dir=$1 prefix=$2 flags=$3
shift 3
record=$build_dir/cmake_flags.txt
old=$(cat "$record" 2>/dev/null) || old=
# The -U for each -D of the flags given, or a stop when one of them chose the compiler.
resets() {
  for flag do
    case $flag in
      -D*)
        name=${flag#-D} name=${name%%[:=]*}
        case $name in
          CMAKE_*_COMPILER | CMAKE_TOOLCHAIN_FILE | CMAKE_GENERATOR*)
            echo "make: $build_dir was made with CMAKE_FLAGS=\"$old\", which chose its compiler; start over with rm -rf $build_dir, or give another BUILD_DIR" >&2
            return 1
            ;;
        esac
        printf ' -U%s' "$name"
        ;;
    esac
  done
}
reset=
if test -n "$old" && test "$old" != "$flags"; then
  reset=$(eval "resets $old") || exit 1
  echo "make: $build_dir was made with CMAKE_FLAGS=\"$old\": their settings back to the defaults first"
fi
generator=
if command -v ninja >/dev/null 2>&1 && test ! -f "$build_dir/Makefile"; then generator="-G Ninja"; fi
# The flags as the shell reads them, after the steps' own.
eval "set -- cmake -S . -B \"\$build_dir\" $generator $reset -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=\"\$prefix\" \"\$@\" $flags"
echo "$*"
"$@"
printf '%s\n' "$flags" >"$record"
