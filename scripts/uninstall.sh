#!/bin/sh
# Removes what an install wrote, as CMake listed it in MANIFEST (without DESTDIR, which
# comes from the environment as make passes it: give the same again), then the folders
# that the installs made (DIRS, from install_dirs.sh) that are empty now; a folder that was
# there before the install always stays, and one still in use stays on the list.
# Usage: uninstall.sh MANIFEST DIRS
set -eu
manifest=$1 dirs=$2
sed "s|^|${DESTDIR:-}|" "$manifest" | xargs -d '\n' rm -fv --
test -f "$dirs" || exit 0
while IFS= read -r dir; do
  if rmdir -- "$dir" 2>/dev/null; then
    echo "removed directory '$dir'"
  elif test -d "$dir"; then
    printf '%s\n' "$dir" >&3
  fi
done <"$dirs" 3>"$dirs.left"
if test -s "$dirs.left"; then cat "$dirs.left" >"$dirs"; else rm -f "$dirs"; fi
rm -f "$dirs.left"
