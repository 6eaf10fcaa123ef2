#!/usr/bin/env bash
# Configures and builds the setup program and its tests into $BUILD_DIR
# (default: build/ in the source tree). Extra arguments go to cmake's configure.
# The compiler's output goes to $BUILD_DIR/build.log; on a failure its end is
# shown.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
mkdir -p "$build"
log=$build/build.log
run() {
  if ! "$@" >>"$log" 2>&1; then
    echo "build failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}
: >"$log"
if [ ! -f "$build/CMakeCache.txt" ]; then
  run cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
elif [ $# -gt 0 ]; then
  run cmake -S "$src" -B "$build" "$@"
fi
run cmake --build "$build" -j"$(nproc)"
