#!/bin/sh
# Sets everything up and runs the whole test suite: unit, page-script and end-to-end tests.
set -eu
cd "$(dirname "$0")/.."
QUILLMAR_CMAKE_ARGS="-DQUILLMAR_WERROR=ON -DQUILLMAR_FUZZ=ON ${QUILLMAR_CMAKE_ARGS:-}" ./scripts/setup.sh
ctest --test-dir "${QUILLMAR_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" "$@"
