#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm dpkg-dev wine64 googletest
  libssl-dev openssl libcurl4-openssl-dev
  libdeflate-dev zlib1g-dev libturbojpeg0-dev libpng-dev libfreetype-dev
  nlohmann-json3-dev libcpp-httplib-dev
  libx11-dev libxext-dev libxfixes-dev libxtst-dev libxrandr-dev xvfb xauth x11-utils
  fonts-nanum xfonts-base
  libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 curl bc
)

# Source packages: the Windows program's libraries are cross-built from
# Debian's own sources (scripts/windows-libs.sh).
src_list=/etc/apt/sources.list.d/kelvra-src.sources
need_update=""
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
if [ ! -f "$src_list" ]; then
  $sudo tee "$src_list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})) || [ -n "$need_update" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
fi
if ((${#missing[@]})); then
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
