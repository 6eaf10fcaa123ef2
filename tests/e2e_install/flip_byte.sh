#!/bin/sh
# flip_byte.sh IN OUT: copies IN to OUT with the byte in the middle inverted,
# the way a damaged download or a bad disk sector corrupts an archive.
set -e
cp "$1" "$2"
size=$(stat -c %s "$2")
offset=$((size / 2))
byte=$(od -An -tu1 -j "$offset" -N1 "$2" | tr -d ' ')
printf "$(printf '\\%03o' $((byte ^ 255)))" | dd of="$2" bs=1 seek="$offset" conv=notrunc status=none
