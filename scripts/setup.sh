#!/usr/bin/env bash
# Installs the build tools and cross-builds the third-party libraries for the
# Windows target. Safe to run again: packages already present are not
# reinstalled and built libraries are reused from the cache.
#
# Cache: $TARNWICK_DEPS (default ~/.cache/tarnwick-deps), one folder per
# library version, so a new Debian source version builds afresh.
set -euo pipefail

DEPS_ROOT=${TARNWICK_DEPS:-$HOME/.cache/tarnwick-deps}
JOBS=$(nproc)
HOST=x86_64-w64-mingw32
mkdir -p "$DEPS_ROOT"

log() { printf '[setup] %s\n' "$*" >&2; }

SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64
          libz-mingw-w64-dev wine wine64 xvfb xauth x11-utils cmake make googletest dpkg-dev perl xz-utils clang clang-format ccache)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# A private source list made from the machine's own apt sources, so that no
# mirror address lives in the repository and the system's lists stay untouched.
APT_SRC_DIR="$DEPS_ROOT/apt-src"
apt_src() {
  if [ ! -f "$APT_SRC_DIR/ready" ]; then
    rm -rf "$APT_SRC_DIR"; mkdir -p "$APT_SRC_DIR/lists/partial" "$APT_SRC_DIR/sources.list.d"
    local n=0
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      sed 's/^Types:.*/Types: deb-src/' "$f" > "$APT_SRC_DIR/sources.list.d/src$n.sources"; n=$((n+1))
    done
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$APT_SRC_DIR/sources.list" || true
    fi
    touch "$APT_SRC_DIR/sources.list"
    apt_src_cmd update -qq
    touch "$APT_SRC_DIR/ready"
  fi
}
apt_src_opts() {
  printf '%s\n' -o Dir::Etc::SourceList="$APT_SRC_DIR/sources.list" \
          -o Dir::Etc::SourceParts="$APT_SRC_DIR/sources.list.d" \
          -o Dir::State::Lists="$APT_SRC_DIR/lists" \
          -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root
}
apt_src_cmd() {
  apt-get -o APT::Sandbox::User=root -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Dir::Etc::SourceList="$APT_SRC_DIR/sources.list" \
          -o Dir::Etc::SourceParts="$APT_SRC_DIR/sources.list.d" \
          -o Dir::State::Lists="$APT_SRC_DIR/lists" "$@"
}

# Versions of a source package as the private list knows them, newest first.
# The newest is not always served (security archives may drop it), so callers
# try each in turn.
src_versions() {
  local opts; mapfile -t opts < <(apt_src_opts)
  apt-cache "${opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vru
}

# Picks the version of package $1 to use for library $2: one already built in
# the cache when there is one, else the newest whose source downloads.
# Sets VER and SRC (the unpacked tree, empty when already built).
pick_source() {
  local pkg=$1 lib=$2 v
  VER=; SRC=
  local versions; versions=$(src_versions "$pkg")
  [ -n "$versions" ] || { log "no source package $pkg"; exit 1; }
  for v in $versions; do
    if [ -f "$DEPS_ROOT/$lib-${v#*:}/install/.built" ]; then VER=$v; return; fi
  done
  for v in $versions; do
    local dir="$DEPS_ROOT/$lib-${v#*:}"
    rm -rf "$dir/dl"; mkdir -p "$dir/dl"
    if (cd "$dir/dl" && apt_src_cmd source -qq "$pkg=$v" >/dev/null 2>&1); then
      VER=$v; SRC=$(find "$dir/dl" -mindepth 1 -maxdepth 1 -type d | head -n1); return
    fi
    log "source $pkg=$v not available, trying an older one"
    rm -rf "$dir"
  done
  log "no source of $pkg could be downloaded"; exit 1
}

build_openssl() {
  pick_source openssl openssl
  local ver=$VER src=$SRC dir="$DEPS_ROOT/openssl-${VER#*:}"
  local prefix="$dir/install"
  OPENSSL_PREFIX=$prefix
  [ -f "$prefix/.built" ] && return
  log "building OpenSSL $ver"
  (cd "$src" && ./Configure mingw64 --cross-compile-prefix=$HOST- --prefix="$prefix" --libdir=lib \
       no-shared no-tests no-engine no-module -D_WIN32_WINNT=0x0601 >"$dir/configure.log" 2>&1 \
     && make -j"$JOBS" build_libs >"$dir/build.log" 2>&1 && make install_dev >>"$dir/build.log" 2>&1) \
     || { log "OpenSSL build failed, see $dir/*.log"; exit 1; }
  touch "$prefix/.built"
}

# The folder is keyed by the protocol set as well as the version, so that a
# cached build with another set (an HTTP-only one) is not taken for this one.
CURL_KEY=curl-smtp
build_curl() {
  pick_source curl $CURL_KEY
  local ver=$VER src=$SRC dir="$DEPS_ROOT/$CURL_KEY-${VER#*:}"
  local prefix="$dir/install"
  CURL_PREFIX=$prefix
  [ -f "$prefix/.built" ] && return
  log "building curl $ver"
  rm -rf "$prefix"
  (cd "$src" && ./configure --host=$HOST --prefix="$prefix" --with-openssl="$OPENSSL_PREFIX" \
       --with-zlib=/usr/$HOST --disable-shared --enable-static --without-libpsl --without-brotli \
       --without-zstd --without-libidn2 --without-nghttp2 --without-librtmp --without-libssh2 \
       --disable-ldap --disable-ldaps --disable-manual --disable-docs \
       --disable-ftp --disable-file --disable-dict --disable-telnet --disable-tftp --disable-rtsp \
       --disable-pop3 --disable-imap --disable-gopher --disable-mqtt --disable-smb \
       LIBS="-lws2_32 -lcrypt32 -lbcrypt" >"$dir/configure.log" 2>&1 \
     && make -j"$JOBS" -C lib >"$dir/build.log" 2>&1 && make -C lib install >>"$dir/build.log" 2>&1 \
     && make -C include install >>"$dir/build.log" 2>&1) \
     || { log "curl build failed, see $dir/*.log"; exit 1; }
  touch "$prefix/.built"
}

build_minizip() {
  pick_source zlib minizip
  local ver=$VER src=$SRC dir="$DEPS_ROOT/minizip-${VER#*:}"
  local prefix="$dir/install"
  MINIZIP_PREFIX=$prefix
  [ -f "$prefix/.built" ] && return
  log "building minizip from zlib $ver"
  rm -rf "$prefix"; mkdir -p "$prefix/lib" "$prefix/include/minizip" "$dir/obj"
  local m="$src/contrib/minizip"
  for f in zip unzip ioapi iowin32; do
    $HOST-gcc-posix -O2 -I"$m" -c "$m/$f.c" -o "$dir/obj/$f.o" || { log "minizip build failed"; exit 1; }
  done
  $HOST-ar rcs "$prefix/lib/libminizip.a" "$dir"/obj/*.o
  cp "$m"/zip.h "$m"/unzip.h "$m"/ioapi.h "$m"/iowin32.h "$prefix/include/minizip/"
  touch "$prefix/.built"
}

install_packages
apt_src
build_openssl
build_curl
build_minizip

# Consumed by CMake (cmake/Dependencies.cmake) through -DTARNWICK_DEPS_FILE.
# Named after the curl key, so that a tree that wants another library set
# does not rewrite the file this one builds with.
DEPS_FILE="$DEPS_ROOT/deps-$CURL_KEY.cmake"
cat > "$DEPS_FILE" <<CM
set(OPENSSL_PREFIX "$OPENSSL_PREFIX")
set(CURL_PREFIX "$CURL_PREFIX")
set(MINIZIP_PREFIX "$MINIZIP_PREFIX")
CM
echo "$DEPS_FILE"
