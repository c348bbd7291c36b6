#!/bin/sh
# Sets everything up and starts Quillmar Ai.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
exec "./${QUILLMAR_BUILD_DIR:-build}/quillmar" "$@"
