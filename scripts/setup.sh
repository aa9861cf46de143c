#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64-posix
  libssl-dev openssl libcurl4-openssl-dev
  libdeflate-dev zlib1g-dev libturbojpeg0-dev libpng-dev libfreetype-dev
  nlohmann-json3-dev libcpp-httplib-dev
  libx11-dev libxext-dev libxfixes-dev libxtst-dev libxrandr-dev xvfb xauth x11-utils
  fonts-nanum xfonts-base
  libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 curl bc
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
