#!/bin/sh
# Builds the Windows program (quillmar.exe) and its tests with mingw-w64 into build-windows/:
# installs the cross tools and Wine, builds the C libraries from Debian's sources (cached), then
# configures and builds. Safe to run again.
set -eu
cd "$(dirname "$0")/.."

# The host side of the build (generators, the e2e servers' tools) is the Linux build's.
./scripts/install-packages.sh build-essential cmake ninja-build pkg-config python3 openssl \
  ca-certificates libcurl4-openssl-dev libsodium-dev libarchive-dev nlohmann-json3-dev \
  libgtest-dev libgmock-dev minisign xvfb xauth xdotool x11-utils openbox \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  libz-mingw-w64-dev wine wine64 autoconf automake libtool dpkg-dev icoutils wixl \
  fonts-droid-fallback

libraries="$(./scripts/windows-libraries.sh)"
build_dir="${QUILLMAR_WINDOWS_BUILD_DIR:-build-windows}"
generator="-G Ninja"
[ ! -f "$build_dir/CMakeCache.txt" ] || generator=""
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DQUILLMAR_WINDOWS_LIBRARIES="$libraries" ${QUILLMAR_WINDOWS_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir"
