#!/bin/sh
# Sets everything up and runs the whole test suite: unit, page-script and end-to-end tests.
set -eu
cd "$(dirname "$0")/.."
QUILLMAR_CMAKE_ARGS="-DQUILLMAR_WERROR=ON -DQUILLMAR_FUZZ=ON ${QUILLMAR_CMAKE_ARGS:-}" ./scripts/setup.sh
build_dir="${QUILLMAR_BUILD_DIR:-build}"
results="Testing/ctest-results.xml"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --output-junit "$results" \
  -j "$(nproc)" "$@"
# ctest passes a run in which tests were skipped or disabled; a green run means every test ran.
summary="$build_dir/$results"
if ! grep -q 'skipped="0"' "$summary" || ! grep -q 'disabled="0"' "$summary"; then
  echo "test.sh: some tests did not run (listed above); that fails the run" >&2
  exit 1
fi
