#!/usr/bin/env bash
# Stub size: the setup program without its three payloads, against the goal
# of 262 KB (with the zstd decoder in; it was 200 KB before; 260 KB before the
# layout scaled with the screen's dots per inch). The payloads follow the program's image in the file (an
# overlay), so the stub is the image: the file up to the end of its last
# section's data, read from the PE headers. Also the overlay's header (its
# payloads' lengths), the linked stub file the build kept (the same size), and
# the program's sections, to show where the bytes go.
#
# Run after building:
#   bench/stub_size/run.sh [BUILD_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
exe=$build/bin/OrvanePelmoraSetup.exe
stub_file=$build/stub/OrvanePelmoraSetup-stub.exe
for f in "$exe" "$stub_file"; do
  [ -f "$f" ] || { echo "build first: $f is missing" >&2; exit 1; }
done

u16() { od -An -tu2 --endian=little -j "$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 --endian=little -j "$2" -N4 "$1" | tr -d ' '; }

# The image's end: the largest PointerToRawData + SizeOfRawData of the
# sections (install/pe_image_end.h).
pe=$(u32 "$exe" 60)
sections=$(u16 "$exe" $((pe + 6)))
optional_size=$(u16 "$exe" $((pe + 20)))
table=$((pe + 24 + optional_size))
stub=$(u32 "$exe" $((pe + 24 + 60)))  # SizeOfHeaders
for ((i = 0; i < sections; i++)); do
  raw_size=$(u32 "$exe" $((table + i * 40 + 16)))
  raw_at=$(u32 "$exe" $((table + i * 40 + 20)))
  if [ "$raw_size" -gt 0 ] && [ $((raw_at + raw_size)) -gt "$stub" ]; then stub=$((raw_at + raw_size)); fi
done

# The overlay's header (install/payload_overlay.h): magic, version, count,
# then id, offset, length, CRC-32, carriage, written and listed length per
# payload, then the header's own CRC-32.
magic=$(od -An -c -j "$stub" -N7 "$exe" | tr -d ' ')
[ "$magic" = "SETUPPL" ] || { echo "no payload overlay at $stub in $exe" >&2; exit 1; }
count=$(u32 "$exe" $((stub + 12)))
payloads=0
for ((i = 0; i < count; i++)); do
  payloads=$((payloads + $(u32 "$exe" $((stub + 16 + i * 28 + 8)))))
done
header=$((16 + count * 28 + 4))
exe_size=$(stat -c %s "$exe")
goal=$((262 * 1024))

echo "setup: $exe_size bytes = stub $stub + overlay header $header + payloads $payloads" \
     "+ $((exe_size - stub - header - payloads)) after them"
echo "linked stub file: $(stat -c %s "$stub_file") bytes"
echo "stub (setup minus payloads): $stub bytes ($((stub / 1024)) KB)"
awk -v s="$stub" -v g="$goal" 'BEGIN { printf "ratio stub / goal (262 KB): %.2f\n", s / g }'
if i686-w64-mingw32-objdump -h "$exe" | grep -q '\.debug'; then echo "note: the program carries debug sections"; fi
file_alignment=$(u32 "$exe" $((pe + 24 + 36)))
echo "file alignment: $file_alignment"
echo "sections (bytes):"
i686-w64-mingw32-objdump -h "$exe" | awk '/^ +[0-9]+ \./ { print $2, $3 }' | while read -r name hex; do
  printf "  %-10s %d\n" "$name" "$((16#$hex))"
done
