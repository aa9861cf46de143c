#!/usr/bin/env bash
# Sets up, builds and runs the program's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target kelvra-remote-host
./build/src/entry/kelvra-remote-host -version
./build/src/entry/kelvra-remote-host -h
