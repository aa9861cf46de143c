#!/usr/bin/env bash
# Cross-builds the libraries of the Windows program with MinGW-w64 from
# Debian's own source packages, each installed into its own folder under the
# cache (KELVRA_MINGW_CACHE, /var/cache/kelvra-mingw unless set), named after
# the package and its version: a second run finds them and builds nothing.
# Prints the install folders, separated by ";", on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${KELVRA_MINGW_CACHE:-/var/cache/kelvra-mingw}
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)

sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
if [ ! -w "$cache" ]; then
  $sudo mkdir -p "$cache"
  $sudo chown "$(id -u):$(id -g)" "$cache"
fi

# The versions of a source package that apt knows, newest first.
source_versions() {
  apt-cache showsrc "$1" | awk '/^Version:/ {print $2}' | sort -rV | uniq
}

# Fetches and unpacks a source package into the folder $3 and prints the
# folder of its sources; fails when the archive does not have it.
fetch_source() {  # package version folder
  (cd "$3" && apt-get source -qq --only-source "$1=$2" >/dev/null 2>&1) || return 1
  find "$3" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

cmake_build() {  # source folder, install folder, cmake args...
  local src=$1 prefix=$2
  shift 2
  cmake -S "$src" -B "$src/build-mingw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$src/build-mingw" -j "$jobs" >/dev/null
  cmake --install "$src/build-mingw" >/dev/null
}

build_libjpeg_turbo() {  # source, prefix
  cmake_build "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
    -DWITH_JAVA=OFF -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
}

build_libpng() {
  cmake_build "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include
}

# Against the MinGW zlib: FreeType's own copy of zlib would clash with it in
# a program that also links zlib.
build_freetype() {
  cmake_build "$1" "$2" -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# libdeflate of this release builds with its own Makefile.
build_libdeflate() {
  # For a MinGW compiler its Makefile names the static library *static.lib.
  make -C "$1" -j "$jobs" CC=$host-gcc-posix AR=$host-ar libdeflatestatic.lib >/dev/null
  mkdir -p "$2/include" "$2/lib/pkgconfig"
  cp "$1/libdeflate.h" "$2/include/"
  cp "$1/libdeflatestatic.lib" "$2/lib/libdeflate.a"
  cat >"$2/lib/pkgconfig/libdeflate.pc" <<EOF
prefix=$2
Name: libdeflate
Description: DEFLATE, zlib and gzip compression
Version: ${3:-0}
Libs: -L\${prefix}/lib -ldeflate
Cflags: -I\${prefix}/include
EOF
}

# From the sources that Debian's googletest package installs.
build_googletest() {
  local copy
  copy=$(mktemp -d)
  cp -r "$1/googletest/." "$copy"
  cmake_build "$copy" "$2" -DBUILD_SHARED_LIBS=OFF
  rm -rf "$copy"
}

# Header-only and the same on every system: the installed headers, copied.
build_nlohmann_json() {
  mkdir -p "$2/include"
  cp -r "$1/../include/nlohmann" "$2/include/"
}

# package -> builder
declare -A builders=(
  [libjpeg-turbo]=build_libjpeg_turbo
  [libpng1.6]=build_libpng
  [freetype]=build_freetype
  [libdeflate]=build_libdeflate
  [googletest]=build_googletest
  [nlohmann-json3]=build_nlohmann_json
)

if ! apt-cache showsrc libdeflate 2>/dev/null | grep -q '^Version:'; then
  # deb-src lines come from scripts/setup.sh; the indexes may be missing.
  $sudo apt-get update -qq
fi

prefixes=()
# Builds one package version from the sources in $4 into its folder. Called
# outside any condition, so that set -e stops at the first failing step.
build_into() {  # package version prefix sources
  echo "cross-building $1 $2" >&2
  rm -rf "$3"
  "${builders[$1]}" "$4" "$3" "${2#*:}"
  touch "$3/.built"
}

# The recipe number changes whenever a build recipe above changes.
recipe=2
folder_of() { echo "$cache/$1-${2//:/_}-r$recipe"; }

# Source packages: the newest version that is cached or can be fetched (a
# mirror may list a version that it does not serve yet).
for pkg in libjpeg-turbo libpng1.6 freetype libdeflate; do
  found="" work=$(mktemp -d)
  for version in $(source_versions "$pkg"); do
    prefix=$(folder_of "$pkg" "$version")
    if [ -f "$prefix/.built" ]; then
      found=$prefix
      break
    fi
    if src=$(fetch_source "$pkg" "$version" "$work"); then
      build_into "$pkg" "$version" "$prefix" "$src"
      found=$prefix
      break
    fi
  done
  rm -rf "$work"
  [ -n "$found" ] || { echo "cannot fetch the sources of $pkg" >&2; exit 1; }
  prefixes+=("$found")
done

# Installed with the compiler's packages: googletest's sources and the
# header-only JSON library.
for pkg in googletest nlohmann-json3; do
  deb=$pkg
  [ "$pkg" = nlohmann-json3 ] && deb=nlohmann-json3-dev
  version=$(dpkg-query -W -f='${Version}' "$deb")
  prefix=$(folder_of "$pkg" "$version")
  [ -f "$prefix/.built" ] || build_into "$pkg" "$version" "$prefix" /usr/src
  prefixes+=("$prefix")
done
(IFS=";"; echo "${prefixes[*]}")
