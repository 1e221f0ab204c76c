#!/bin/sh
# Runs the ctest command given, keeping a JUnit report in the build folder, then names each
# skipped test with its reason: ctest names them but not why, and the report keeps their
# output. Fails when the tests do, or when the report cannot be read.
# Usage: run_tests.sh BUILD_DIR ctest ARGUMENTS...
set -u
build_dir=$1
shift
status=0
"$@" --output-junit Testing/results.xml || status=$?
awk -f "$(dirname "$0")/skipped.awk" "$build_dir/Testing/results.xml" || test $status != 0 || status=1
exit $status
