#!/bin/sh
# Installs what building, running and testing need on Debian 12, then configures and builds.
# Safe to run again: apt-get skips what is there, CMake rebuilds only what changed.
set -eu
cd "$(dirname "$0")/.."

packages="build-essential cmake ninja-build pkg-config python3 ca-certificates openssl
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libsodium-dev libarchive-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev
  minisign xvfb xauth xdotool x11-utils openbox nodejs"

missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
if [ -n "$missing" ]; then
  as_root=""
  [ "$(id -u)" -eq 0 ] || as_root="sudo"
  # Wait for a lock held by a parallel set-up instead of failing at once.
  wait_for_lock="-o DPkg::Lock::Timeout=600"
  # shellcheck disable=SC2086
  $as_root apt-get $wait_for_lock update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $as_root apt-get $wait_for_lock install -y -qq $missing \
    >/dev/null
fi

build_dir="${QUILLMAR_BUILD_DIR:-build}"
# A build folder made earlier keeps its generator: CMake refuses to switch one.
generator="-G Ninja"
[ ! -f "$build_dir/CMakeCache.txt" ] || generator=""
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUILLMAR_CMAKE_ARGS:-} \
  >/dev/null
cmake --build "$build_dir"
