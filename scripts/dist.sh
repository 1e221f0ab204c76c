#!/bin/sh
# The release source, OUT (a .tar.gz): the last commit's files under PREFIX/, less what
# .gitattributes marks export-ignore. git archive writes them in the tree's order, owned by
# root, mode 0644 or 0755 (whatever the umask or git's own settings), dated the commit's
# time and with no line-end conversion; gzip -n leaves the name and time out of its header.
# So the bytes depend on the commit alone.
# Usage: dist.sh OUT PREFIX
set -eu
out=$1 prefix=$2
git rev-parse --verify -q HEAD >/dev/null 2>&1 ||
  { echo "make dist: needs git and a clone of the repository: the tarball is made from its last commit" >&2; exit 1; }
test -z "$(git status --porcelain --untracked-files=normal)" ||
  echo "make dist: uncommitted changes are not in the tarball" >&2
mkdir -p "$(dirname "$out")"
tar=${out%.gz}
git -c tar.umask=022 -c core.autocrlf=false -c core.eol=lf archive --format=tar \
  --prefix="$prefix/" -o "$tar" HEAD
env -u GZIP gzip -9nf "$tar"
echo "make dist: $out"
