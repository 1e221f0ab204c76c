#!/bin/sh
# Empties and removes each build folder given that is there, but for the packages and the
# release tarballs that `make package` and `make dist` left in it: those are the release,
# not something the tree can make again unasked. A folder they keep stays, and is named.
# Usage: clean.sh FOLDER...
set -eu
for dir in $(printf '%s\n' "$@" | sort -u); do
  test -d "$dir" || continue
  find "$dir" -mindepth 1 -maxdepth 1 ! -name '*.deb' ! -name 'reversi-*.tar.gz' \
    -exec rm -rf -- {} +
  rmdir --ignore-fail-on-non-empty "$dir"
  if test -d "$dir"; then echo "make clean: kept in $dir:" $(ls "$dir"); fi
done
