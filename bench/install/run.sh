#!/usr/bin/env bash
# Installation benchmark: the setup program under Wine, from entering page 5
# to the worker's closing line (both archives written to the work folder and
# unpacked, one log record and list line per entry), against the system's
# unzip of the same two archives into fresh folders, in the same run.
#
# Run after building:
#   bench/install/run.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR defaults to ./build, ROUNDS (default 3) rounds per side; the best
# of each counts. Prints both times and the ratio setup / unzip.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-3}
exe=$build/bench/install/install_bench.exe
[ -f "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
# shellcheck source=/dev/null
. "$build/bench/install/payload_paths.sh"

"$build/wine-prefix" start
out=$("$build/wine-run" "$exe" install_bench "$rounds")
setup_ms=$(echo "$out" | awk '{print $2}')

work=$build/bench-install
best=""
for _ in $(seq 1 "$rounds"); do
  rm -rf "$work"
  mkdir -p "$work"
  start=$(date +%s%N)
  unzip -q -o "$program_archive" -d "$work/app"
  unzip -q -o "$database_archive" -d "$work/db"
  end=$(date +%s%N)
  us=$(( (end - start) / 1000 ))
  if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
done
rm -rf "$work"
unzip_ms=$(awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }')

echo "setup, page 5 to its closing line (Wine): ${setup_ms} ms   unzip of both archives (native): ${unzip_ms} ms   best of ${rounds}"
awk -v s="$setup_ms" -v u="$unzip_ms" 'BEGIN { printf "ratio setup / unzip: %.2f\n", s / u }'
