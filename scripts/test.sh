#!/bin/sh
# Sets everything up and runs the whole test suite: unit, page-script and end-to-end tests of the
# Linux build, then the Windows build's tests under Wine. Arguments go to both ctest runs.
set -eu
cd "$(dirname "$0")/.."
QUILLMAR_CMAKE_ARGS="-DQUILLMAR_WERROR=ON -DQUILLMAR_FUZZ=ON ${QUILLMAR_CMAKE_ARGS:-}" ./scripts/setup.sh
QUILLMAR_WINDOWS_CMAKE_ARGS="-DQUILLMAR_WERROR=ON ${QUILLMAR_WINDOWS_CMAKE_ARGS:-}" \
  ./scripts/build-windows.sh

# ctest passes a run in which tests were skipped or disabled; a green run means every test ran.
run_tests() {
  dir="$1"
  shift
  results="Testing/ctest-results.xml"
  status=0
  # A test that hangs fails after --timeout (tests that need longer set their own) instead of
  # holding the run until CI gives up on it.
  ctest --test-dir "$dir" --output-on-failure --no-tests=error --output-junit "$results" \
    --timeout 300 -j "$(nproc)" "$@" || status=$?
  summary="$dir/$results"
  if ! grep -q 'skipped="0"' "$summary" || ! grep -q 'disabled="0"' "$summary"; then
    echo "test.sh: some tests in $dir did not run (listed above); that fails the run" >&2
    status=1
  fi
  return $status
}
linux_status=0
windows_status=0
run_tests "${QUILLMAR_BUILD_DIR:-build}" "$@" || linux_status=$?
# Under Wine, about one test program in a thousand started in parallel ends within 20 ms with no
# output, a third of its usual start-up; a second start tells that apart from a test that fails.
run_tests "${QUILLMAR_WINDOWS_BUILD_DIR:-build-windows}" --repeat until-pass:2 "$@" ||
  windows_status=$?
[ "$linux_status" -eq 0 ] && [ "$windows_status" -eq 0 ]
