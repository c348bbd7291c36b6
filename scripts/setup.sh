#!/bin/sh
# Installs what building, running and testing need on Debian 12, then configures and builds.
# Safe to run again: apt-get skips what is there, CMake rebuilds only what changed.
set -eu
cd "$(dirname "$0")/.."

packages="build-essential cmake ninja-build pkg-config python3 ca-certificates openssl
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libsodium-dev libarchive-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev
  minisign xvfb xauth xdotool x11-utils openbox nodejs"

./scripts/install-packages.sh $packages

build_dir="${QUILLMAR_BUILD_DIR:-build}"
# A build folder made earlier keeps its generator: CMake refuses to switch one.
generator="-G Ninja"
[ ! -f "$build_dir/CMakeCache.txt" ] || generator=""
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUILLMAR_CMAKE_ARGS:-} \
  >/dev/null
cmake --build "$build_dir"
