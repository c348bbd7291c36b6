#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a short while through ctest.
# Usage: tests/fuzz/run_short.sh [seconds per target, default 30]
# Needs the Debian packages clang-16 and libclang-rt-16-dev. libstdc++ 12 hides std::expected
# from clang 16 behind a feature macro that clang 16 does not yet raise, although it supports
# what the header needs, so the macro is raised by hand.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${root}/build-fuzz"
seconds="${1:-30}"
compiler="$(command -v clang++-16 || true)"
if [[ -z "${compiler}" ]]; then
  echo "clang++-16 not found: apt-get install clang-16 libclang-rt-16-dev" >&2
  exit 1
fi
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -D__cpp_concepts=202002L -Wno-macro-redefined"
cmake -S "${root}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$(command -v clang-16)" -DCMAKE_CXX_COMPILER="${compiler}" \
  -DCMAKE_CXX_FLAGS="${flags}" -DQUILLMAR_FUZZ=ON -DQUILLMAR_BUILD_BENCH=OFF \
  -DQUILLMAR_FUZZ_SECONDS="${seconds}" >/dev/null
cmake --build "${build}" --target fuzz_url fuzz_url_pattern fuzz_minisign fuzz_manifest
ctest --test-dir "${build}" -L fuzz --output-on-failure
