#!/usr/bin/env bash
# Configures and builds the setup program and its tests into $BUILD_DIR
# (default: build/ in the source tree). Extra arguments go to cmake's configure.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
elif [ $# -gt 0 ]; then
  cmake -S "$src" -B "$build" "$@" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" -- --no-print-directory -s
