#!/bin/sh
# Two of CI's stages do what the README says they do, read from the commands they run
# (make and ldd stand-ins log them, in a copy of the CI script): `portable` builds and
# tests the POSIX-only variant with libc++, and `tarball` makes the release tarball with
# `make dist` and builds, tests and installs the very tarball it made, unpacked outside
# the tree, with the Makefile and then with plain CMake and ctest.
set -u
src=$1
unset MAKEFLAGS MFLAGS MAKELEVEL JOBS DEB_BUILD_OPTIONS BUILD_DIR CMAKE_FLAGS CTEST_ARGS
test -f "$src/.ci/run" || { echo "SKIP: no .ci/run (the release tarball has none)"; exit 77; }
command -v bash >/dev/null || { echo "SKIP: the CI script needs bash"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^project(reversi VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")
tree=$scratch/tree
mkdir -p "$tree/.ci" "$scratch/stubs"
cp "$src/.ci/run" "$tree/.ci/run"
cp "$src/CMakeLists.txt" "$tree/"
export CI_LOG="$scratch/log" CI_VERSION="$version"
# make: one line per call, with its folder and what the folder holds of a tarball made
# here; `dist` makes such a tarball, `install` a game that gives its version.
cat >"$scratch/stubs/make" <<'STUB'
#!/bin/sh
build=build dest= target=
for arg; do
    case $arg in
    BUILD_DIR=*) build=${arg#BUILD_DIR=} ;;
    DESTDIR=*) dest=${arg#DESTDIR=} ;;
    *=*) ;;
    *) test -n "$target" || target=$arg ;;
    esac
done
printf 'make %s | in %s | %s\n' "$*" "$PWD" "$(cat MADE_BY_DIST 2>/dev/null)" >>"$CI_LOG"
case $target in
dist)
    mkdir -p "$build/stage/reversi-$CI_VERSION"
    echo "the tarball of make dist" >"$build/stage/reversi-$CI_VERSION/MADE_BY_DIST"
    cp CMakeLists.txt "$build/stage/reversi-$CI_VERSION/"
    tar -C "$build/stage" -czf "$build/reversi-$CI_VERSION.tar.gz" "reversi-$CI_VERSION" ;;
install)
    # Never into the system: only under the scratch root the stage gives.
    test -n "$dest" || exit 1
    mkdir -p "$dest/usr/local/bin" "$dest/usr/local/share/man/man6"
    printf '#!/bin/sh\necho "reversi %s"\n' "$CI_VERSION" >"$dest/usr/local/bin/reversi"
    chmod 755 "$dest/usr/local/bin/reversi"
    : >"$dest/usr/local/share/man/man6/reversi.6" ;;
esac
STUB
# cmake and ctest: one line each, as make's; configure says what a build root without
# tmux hears, ctest that the tmux tests were skipped, the install lays out the game and NEWS.
cat >"$scratch/stubs/cmake" <<'STUB'
#!/bin/sh
printf 'cmake %s | in %s | %s\n' "$*" "$PWD" "$(cat MADE_BY_DIST 2>/dev/null)" >>"$CI_LOG"
case $1 in
-S) command -v tmux >/dev/null || echo "-- tmux not found: the end-to-end tests that run in it will be skipped" ;;
--install)
    test -n "${DESTDIR:-}" || exit 1
    mkdir -p "$DESTDIR/usr/bin" "$DESTDIR/usr/share/doc/reversi"
    printf '#!/bin/sh\necho "reversi %s"\n' "$CI_VERSION" >"$DESTDIR/usr/bin/reversi"
    chmod 755 "$DESTDIR/usr/bin/reversi"
    : >"$DESTDIR/usr/share/doc/reversi/NEWS" ;;
esac
STUB
cat >"$scratch/stubs/ctest" <<'STUB'
#!/bin/sh
printf 'ctest %s | in %s | %s\n' "$*" "$PWD" "$(cat MADE_BY_DIST 2>/dev/null)" >>"$CI_LOG"
echo "1/1 Test #1: Terminal.EnterOn3EPlaysTheMove ....***Skipped   0.01 sec"
STUB
printf '#!/bin/sh\necho "\tlibc++.so.1 => /usr/lib/libc++.so.1"\n' >"$scratch/stubs/ldd"
chmod 755 "$scratch/stubs/make" "$scratch/stubs/cmake" "$scratch/stubs/ctest" "$scratch/stubs/ldd"
out=$(cd "$tree" && JOBS=2 PATH="$scratch/stubs:$PATH" bash .ci/run portable tarball 2>&1)
status=$?
failed=0
fail() { echo "FAIL: $*"; failed=1; }
test $status = 0 || fail ".ci/run portable tarball exited with $status"
log=$(cat "$CI_LOG" 2>/dev/null)
# portable: the tests of the POSIX-only build, with clang's own library.
line=$(printf '%s\n' "$log" | grep -e '^make test BUILD_DIR=build-portable ')
case $line in *-DREVERSI_POSIX_ONLY=ON*) ;; *) fail "portable builds no POSIX-only variant: $line" ;; esac
case $line in *-stdlib=libc++*) ;; *) fail "portable is not built with libc++: $line" ;; esac
# tarball: make dist in the tree, then build, test and install in what it unpacked.
printf '%s\n' "$log" | grep -qxF -e "make dist BUILD_DIR=build-dist | in $tree | " ||
    fail "no make dist in the tree"
unpacked="/unpacked/reversi-$version | the tarball of make dist"
for step in "make build" "make test CTEST_ARGS=-LE e2e" "make install DESTDIR="; do
    printf '%s\n' "$log" | grep -e "^$step" | grep -qF -e "$unpacked" ||
        fail "no '$step' in the tarball make dist made"
done
# Then plain CMake in that tarball: configured, built and tested without tmux, installed,
# and configured once more without the tests.
for step in "cmake -S \. -B [^ ]*/plain " "cmake --build [^ ]*/plain " \
    "ctest --test-dir [^ ]*/plain " "cmake --install [^ ]*/plain" \
    "cmake -S \. -B [^ ]*/game-only -DBUILD_TESTING=OFF"; do
    printf '%s\n' "$log" | grep -e "^$step" | grep -qF -e "$unpacked" ||
        fail "no '$step' in the tarball make dist made"
done
test $failed = 0 || printf '%s\n%s\n' "$out" "$log"
exit $failed
