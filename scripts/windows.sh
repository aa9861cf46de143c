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

# The program must start on a bare Windows: it may import the system's DLLs
# only (a library found as a DLL import library would add its DLL).
exe=build-windows/src/entry/kelvra-remote-host.exe
allowed=" bcrypt.dll crypt32.dll gdi32.dll iphlpapi.dll kernel32.dll msvcrt.dll shell32.dll "
allowed+="user32.dll winhttp.dll ws2_32.dll "
for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}'); do
  case "$allowed" in
    *" $dll "*) ;;
    *) echo "$exe imports $dll, which is not a system DLL" >&2; exit 1 ;;
  esac
done

# A private Wine prefix, made once (about 20 s) and kept between runs; one
# wineserver serves every program of the run; a private X display that Wine
# draws to (the GDI capture test needs a screen).
export WINEPREFIX=${KELVRA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvra-wine}
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
xvfb_out=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xvfb_out" >/dev/null 2>&1 &
xvfb_pid=$!
stop_all() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$xvfb_out"
}
trap stop_all EXIT
for _ in $(seq 100); do [ -s "$xvfb_out" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$xvfb_out")
/usr/lib/wine/wineserver -p
$wine build-windows/src/entry/kelvra-remote-host.exe -version

echo "== Windows unit tests under Wine"
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300

echo "== Windows program end to end under Wine"
# The Linux side: our relay service and the test viewers (legacy and v3).
if [ ! -x build/tests/windows_e2e_test ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs" --target windows_e2e_test kelvra-remote-host
fi
# The test brings its own display; a Wine session keeps the display it began on.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
KELVRA_BUILD_DIR=$(pwd)/build KELVRA_WINDOWS_BUILD=$(pwd)/build-windows build/tests/windows_e2e_test
