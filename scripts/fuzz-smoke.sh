#!/usr/bin/env bash
# Builds every fuzz target with Clang and runs each for a few seconds from a
# fixed seed, so the targets keep building and the parsers meet fresh inputs on
# every run. Longer runs: build-fuzz/fuzz/<target> -max_total_time=600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-3}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKELVRA_FUZZ=ON -DKELVRA_TESTS=OFF \
  -DKELVRA_BENCH=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 >/dev/null
targets=$(sed -n 's/^kelvra_fuzz(\([a-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz -j "$(nproc)" --target $targets
for t in $targets; do
  if ! build-fuzz/fuzz/"$t" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 \
      >build-fuzz/"$t".log 2>&1; then
    tail -n 40 build-fuzz/"$t".log
    echo "fuzz target $t failed (log: build-fuzz/$t.log)" >&2
    exit 1
  fi
done
echo "fuzz targets ran: $(echo $targets | wc -w) x ${seconds}s"
