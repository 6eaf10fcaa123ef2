#!/usr/bin/env bash
# Extraction benchmark: the setup's ZIP component (under Wine) against the
# system's unzip, on the same archive, into the same kind of place (fresh
# folders on the same host file system), in the same run.
#
# Run after building:
#   bench/extract/run.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR defaults to ./build; ROUNDS (default 5) is how often each side
# extracts; the best round of each counts. The archive (~9 MB, a few hundred
# entries: compressible text, incompressible random data and small files, in
# nested folders, deflated or stored as zip chooses) is made fresh each run
# with zip. Prints both times and the ratio component / unzip.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-5}
exe=$build/bench/extract/extract_bench.exe
[ -f "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
command -v zip >/dev/null && command -v unzip >/dev/null || { echo "zip and unzip are needed" >&2; exit 1; }

work=$build/bench-extract
rm -rf "$work"
mkdir -p "$work/tree"
cd "$work/tree"
for d in $(seq 1 12); do
  mkdir -p "modules/m$d/res" "docs/part$d"
  for f in $(seq 1 12); do  # compressible: log-like text, ~24 KB each
    for l in $(seq 1 300); do echo "[$d.$f.$l] INFO module m$d handled request $((l * f)) in $((l % 97)) ms"; done \
      > "docs/part$d/notes_$f.txt"
  done
  for f in $(seq 1 9); do  # incompressible: ~90 KB of random bytes each
    head -c $((60000 + (d * f * 997) % 60000)) /dev/urandom > "modules/m$d/res/blob_$f.bin"
  done
  for f in $(seq 1 8); do  # small files
    head -c $((200 + f * 37)) /dev/urandom | base64 > "modules/m$d/cfg_$f.ini"
  done
done
zip -qr "$work/bench.zip" .
cd "$work"
entries=$(unzip -Z1 bench.zip | wc -l)
size_kb=$(( $(stat -c %s bench.zip) / 1024 ))

to_windows() { echo "Z:${1//\//\\}"; }
out=$("$build/wine-run" "$exe" "$(to_windows "$work/bench.zip")" "$(to_windows "$work/out_component")" "$rounds")
component_ms=$(echo "$out" | awk '{print $2}')
component_entries=$(echo "$out" | awk '{print $4}')

best_unzip=""
for r in $(seq 1 "$rounds"); do
  rm -rf "$work/out_unzip"
  start=$(date +%s%N)
  unzip -q -o bench.zip -d "$work/out_unzip"
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000 ))
  if [ -z "$best_unzip" ] || [ "$ms" -lt "$best_unzip" ]; then best_unzip=$ms; fi
done
unzip_ms=$(awk -v us="$best_unzip" 'BEGIN { printf "%.1f", us / 1000 }')

# Both sides must have produced the same tree.
diff -r "$work/out_unzip" "$work/out_component" >/dev/null || { echo "trees differ" >&2; exit 1; }

echo "archive: ${size_kb} KB, ${entries} entries (component reported ${component_entries})"
echo "component (Wine): ${component_ms} ms   unzip (native): ${unzip_ms} ms   best of ${rounds}"
awk -v c="$component_ms" -v u="$unzip_ms" 'BEGIN { printf "ratio component / unzip: %.2f\n", c / u }'
rm -rf "$work"
