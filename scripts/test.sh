#!/usr/bin/env bash
# Sets up, builds and briefly runs the fuzz targets, then builds and runs every
# test twice: a normal build (followed by a 3-minute soak run), then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer; last it builds the
# Windows program and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

bash scripts/fuzz-smoke.sh

run_suite() {  # build dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== normal build"
run_suite build -DCMAKE_BUILD_TYPE=Release
echo "== soak, 3 minutes (the host under relay faults)"
bash scripts/soak.sh 3
echo "== sanitizer build (ASan + UBSan)"
# -O1 without debug information: the usual sanitizer set-up, and half the build time.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DKELVRA_SANITIZE=ON -DKELVRA_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1
echo "== Windows program (MinGW-w64, tests under Wine)"
bash scripts/windows.sh
