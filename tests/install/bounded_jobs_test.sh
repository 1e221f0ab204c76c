#!/bin/sh
# Every build and test step runs as many jobs as JOBS says (the number of processors when
# unset), never an unbounded number: a bare -j starts every compile at once and can run a
# small machine out of memory. Read from `make -n` and from the CI and fuzz scripts.
set -u
src=$1
# Run from `make test`, this must not inherit its variables.
unset MAKEFLAGS MFLAGS MAKELEVEL JOBS DEB_BUILD_OPTIONS BUILD_DIR CMAKE_FLAGS
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL $case: $*"; failed=1; }

dry_run() { make -n -C "$src" BUILD_DIR="$scratch/build" "$@" 2>&1; }

# case, the number the commands must carry, then make's arguments.
check_steps() {
    case=$1 want=$2
    shift 2
    out=$(dry_run "$@") || { fail "make -n: $out"; return; }
    # A -j or --parallel that no number follows.
    bare=$(printf '%s\n' "$out" | grep -E -e '(^|[[:space:]])(-j|--parallel)([[:space:]]+[^0-9[:space:]]|[[:space:]]*$)')
    test -z "$bare" || fail "unbounded: $bare"
    steps=$(printf '%s\n' "$out" | grep -v -e '^[[:space:]]*#' | grep -E -e 'cmake --build|ctest ')
    test -n "$steps" || { case $* in *package*) ;; *) fail "no build or test step in: $out" ;; esac; }
    other=$(printf '%s\n' "$steps" | grep -v -e "-j $want\( \|$\)")
    test -z "$other" || fail "not -j $want: $other"
}

for target in build play test bench; do
    check_steps "make $target" 3 "$target" JOBS=3
done
check_steps "make test, the processors by default" "$(nproc)" test

# The package build gets its parallel=N from JOBS, beside the caller's own options.
package_options() {
    case=$1 want=$2
    shift 2
    out=$(dry_run package "$@") || { fail "make -n: $out"; return; }
    line=$(printf '%s\n' "$out" | grep 'debian/rules binary')
    printf '%s\n' "$line" | grep -qF "DEB_BUILD_OPTIONS='$want'" || fail "$line"
}
package_options "package" "parallel=3" JOBS=3
package_options "package, nocheck" "nocheck parallel=3" JOBS=3 DEB_BUILD_OPTIONS=nocheck
package_options "package, the caller's parallel=N" "nocheck parallel=5" JOBS=3 \
    DEB_BUILD_OPTIONS="nocheck parallel=5"
package_options "package, the processors by default" "parallel=$(nproc)"

# A JOBS that is no number of jobs stops make before anything runs.
for jobs in "" 0 -2 many 2x; do
    case="JOBS='$jobs'"
    out=$(dry_run build JOBS="$jobs") && fail "make -n build went on: $out"
    printf '%s\n' "$out" | grep -q 'JOBS must be' || fail "no word on JOBS: $out"
done

# The Makefile's scripts build and test nothing of their own: they run the commands its
# lines hand them, which make -n shows above.
case=scripts
own=$(grep -n -E -e '(cmake --build|ctest |run-clang-tidy )' "$src"/scripts/*.sh | grep -v -e ':[0-9]*: *#')
test -z "$own" || fail "a build or test step of their own: $own"

# The scripts: every build, test run and clang-tidy run names JOBS.
for script in .ci/run fuzz/run; do
    case=$script
    # The release tarball has no .ci/.
    test -f "$src/$script" || test "$script" != .ci/run || continue
    unbounded=$(grep -n -E -e '(cmake --build|ctest |run-clang-tidy )' "$src/$script" |
        grep -v -e '^[0-9]*: *#' | grep -v -e '-j "\$JOBS"')
    test -z "$unbounded" || fail "without -j \"\$JOBS\": $unbounded"
    grep -q -e 'JOBS=\${JOBS:-\$(nproc)}' "$src/$script" || fail "no JOBS=\${JOBS:-\$(nproc)}"
done
exit $failed
