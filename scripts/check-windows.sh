#!/usr/bin/env bash
# The Windows-only units are compiled on Windows alone; this checks that they
# still compile, with the MinGW-w64 cross compiler, so they cannot rot unseen.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
files=$(git ls-files 'src/*_windows.cpp' 2>/dev/null || find src -name '*_windows.cpp')
for f in $files; do
  "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Isrc "$f"
done
echo "windows units compile: $(echo $files | wc -w)"
