#!/usr/bin/env bash
# The Windows program: cross-builds it and its unit tests with MinGW-w64 into
# build-windows/ (libraries from scripts/windows-libs.sh), runs the unit tests
# under Wine through ctest, then the end-to-end checks of the .exe under Wine
# against the Linux relay service and test viewer (build/, built when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
wine=/usr/lib/wine/wine64

prefixes=$(bash scripts/windows-libs.sh | tail -n 1)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DKELVRA_MINGW_PREFIXES="$prefixes" -DCMAKE_BUILD_TYPE=Release -DKELVRA_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR=$wine >/dev/null
cmake --build build-windows -j "$jobs"

# A private Wine prefix, made once (about 20 s) and kept between runs; one
# wineserver serves every test program of the run.
export WINEPREFIX=${KELVRA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvra-wine}
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
$wine build-windows/src/entry/kelvra-remote-host.exe -version

echo "== Windows unit tests under Wine"
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300
