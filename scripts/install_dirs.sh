#!/bin/sh
# Adds to RECORD the folders that the install command given will make, DESTDIR (from the
# environment, as make passes it) included, deepest first: a trial install into a scratch
# root shows which folders it needs, and those not there yet are the ones it makes. Several
# installs add up; `make uninstall` takes away those left empty.
# Usage: install_dirs.sh RECORD cmake --install ...
set -eu
record=$1
shift
destdir=${DESTDIR:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch "$@" >/dev/null
{
  cat "$record" 2>/dev/null || :
  (cd "$scratch" && find . -mindepth 1 -type d) | sed 's|^\.||' |
    while IFS= read -r dir; do test -d "$destdir$dir" || printf '%s\n' "$destdir$dir"; done
  dir=$destdir
  while test -n "$dir" && ! test -d "$dir"; do
    printf '%s\n' "$dir"
    dir=$(dirname "$dir")
  done
} | LC_ALL=C sort -ru >"$record.new"
mv "$record.new" "$record"
