#!/bin/sh
# Builds the C libraries of the Windows program (libsodium, libarchive, curl) for
# x86_64-w64-mingw32 from Debian's source packages, into a cache folder outside the tree keyed by
# the package versions, and prints that folder. A folder that is there is reused as it is.
# Needs the Windows tool packages that scripts/build-windows.sh installs before it runs this.
set -eu
repo="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$repo/cmake/toolchains/x86_64-w64-mingw32.cmake"
host=x86_64-w64-mingw32
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
wait_for_lock="-o DPkg::Lock::Timeout=600"

# The versions of the Linux build's libraries name the sources: both come from one archive.
version_of() {
  apt-cache policy "$1" | sed -n 's/^ *Candidate: //p'
}
sodium_version="$(version_of libsodium-dev)"
archive_version="$(version_of libarchive-dev)"
curl_version="$(version_of libcurl4-openssl-dev)"
# The recipe's own revision: raised whenever the build steps below change.
recipe=2
key="r$recipe+sodium-$sodium_version+archive-$archive_version+curl-$curl_version"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmar/windows-libraries"
prefix="$cache/$(printf '%s' "$key" | tr -c 'A-Za-z0-9.+-' '_')"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# A deb-src entry for the same archive as the machine's own entries.
add_source_entries() {
  list=/etc/apt/sources.list.d/quillmar-deb-src.sources
  [ ! -f "$list" ] || return 0
  entries=""
  for sources in /etc/apt/sources.list.d/debian.sources; do
    [ -f "$sources" ] && entries="$entries$(sed 's/^Types: deb$/Types: deb-src/' "$sources")
"
  done
  if [ -f /etc/apt/sources.list ]; then
    legacy="$(sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list)"
    [ -z "$legacy" ] || printf '%s\n' "$legacy" | $as_root tee /etc/apt/sources.list.d/quillmar-deb-src.list >/dev/null
  fi
  [ -z "$entries" ] || printf '%s' "$entries" | $as_root tee "$list" >/dev/null
  # shellcheck disable=SC2086
  $as_root apt-get $wait_for_lock update -qq
}

work="$(mktemp -d "${TMPDIR:-/tmp}/quillmar-windows-libraries.XXXXXX")"
trap 'rm -rf "$work"' EXIT
staging="$work/prefix"
jobs="$(nproc)"
log="$work/build.log"
step() {
  echo "windows-libraries: $1" >&2
}
quiet() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "windows-libraries: failed: $*" >&2
    exit 1
  fi
}

add_source_entries
cd "$work"
step "fetching the sources of libsodium $sodium_version, libarchive $archive_version, curl $curl_version"
quiet apt-get source -qq "libsodium=$sodium_version" \
  "libarchive=$archive_version" "curl=$curl_version"

step "libsodium"
(cd libsodium-*/ && quiet ./autogen.sh -s &&
  quiet ./configure --host=$host --prefix="$staging" --disable-shared --enable-static \
    CC=$host-gcc-posix &&
  quiet make -j"$jobs" && quiet make install)

cmake_library() {
  source_dir="$1"
  shift
  quiet cmake -S "$source_dir" -B "$source_dir/build-windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" -DBUILD_SHARED_LIBS=OFF "$@"
  quiet cmake --build "$source_dir/build-windows"
  quiet cmake --install "$source_dir/build-windows"
}

step "libarchive (zlib only)"
# The static zlib by name: with the import library libarchive would call into zlib1.dll.
cmake_library "$(echo libarchive-*/)" -DENABLE_ZLIB=ON \
  -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF -DENABLE_LIBB2=OFF \
  -DENABLE_LZ4=OFF -DENABLE_LZO=OFF \
  -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
  -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DENABLE_LIBGCC=OFF -DPOSIX_REGEX_LIB=NONE \
  -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF \
  -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=ON

# Schannel for TLS, HTTP only, and no CA bundle or path of this machine compiled in: the
# program hands curl the roots it trusts.
step "curl (Schannel, HTTP only)"
cmake_library "$(echo curl-*/)" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DHTTP_ONLY=ON \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=OFF -DBUILD_CURL_EXE=OFF \
  -DBUILD_TESTING=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF \
  -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF \
  -DCURL_DISABLE_LDAP=ON -DCURL_USE_GSSAPI=OFF

# Into place in one step, so that a cut-off build never looks complete.
mkdir -p "$cache"
rm -rf "$prefix.partial"
cp -a "$staging" "$prefix.partial"
touch "$prefix.partial/.complete"
mv "$prefix.partial" "$prefix"
echo "$prefix"
