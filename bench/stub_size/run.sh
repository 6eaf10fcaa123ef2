#!/usr/bin/env bash
# Stub size: the setup program without its three payloads (exe size minus
# their lengths, read from the checksum table the build embedded), against
# the goal of 200 KB; also the sections of the program, to show where the
# bytes go.
#
# Run after building:
#   bench/stub_size/run.sh [BUILD_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
exe=$build/bin/OrvanePelmoraSetup.exe
table=$build/payloads/payload_checksums.bin
for f in "$exe" "$table"; do
  [ -f "$f" ] || { echo "build first: $f is missing" >&2; exit 1; }
done

# Rows of 12 bytes: id, length, CRC-32 (little-endian); the length is at 4.
payloads=0
for row in 0 1 2; do
  length=$(od -An -tu4 --endian=little -j $((row * 12 + 4)) -N4 "$table" | tr -d ' ')
  payloads=$((payloads + length))
done
exe_size=$(stat -c %s "$exe")
stub=$((exe_size - payloads))
goal=$((200 * 1024))

echo "setup: $exe_size bytes, payloads: $payloads bytes"
echo "stub (setup minus payloads): $stub bytes ($((stub / 1024)) KB)"
awk -v s="$stub" -v g="$goal" 'BEGIN { printf "ratio stub / goal (200 KB): %.2f\n", s / g }'
if i686-w64-mingw32-objdump -h "$exe" | grep -q '\.debug'; then echo "note: the program carries debug sections"; fi
echo "sections (bytes; .rsrc includes the payloads):"
i686-w64-mingw32-objdump -h "$exe" | awk '/^ +[0-9]+ \./ { print $2, $3 }' | while read -r name hex; do
  printf "  %-10s %d\n" "$name" "$((16#$hex))"
done
