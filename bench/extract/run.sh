#!/usr/bin/env bash
# Extraction benchmark: the setup's ZIP component and the floor unpacker
# (bench/floor, the least a Win32 unpacker must do) under Wine, against the
# system's unzip, on the same archive, into fresh folders on the same host
# file system. Rounds are interleaved: one run of extract_bench (component and
# floor, in alternating order), then one unzip, and again.
#
# Run after building:
#   bench/extract/run.sh [BUILD_DIR] [ROUNDS] [ARCHIVE...]
# BUILD_DIR defaults to ./build; ROUNDS (default 5). Without archives one is
# made fresh with zip (~9 MB, a few hundred entries: compressible text,
# incompressible random data and small files, in nested folders, deflated or
# stored as zip chooses). Prints medians (min–max) and the ratios of the
# medians component / floor, component / unzip, floor / unzip; with
# BENCH_RESULTS set, also appends "key value" lines to that file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
# shellcheck source=../lib.sh
. "$here/../lib.sh"
exe=$build/bench/extract/extract_bench.exe
[ -f "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
command -v zip >/dev/null && command -v unzip >/dev/null || { echo "zip and unzip are needed" >&2; exit 1; }

work=$build/bench-extract
rm -rf "$work"
mkdir -p "$work"
trap '[ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT
archives=("$@")
if [ ${#archives[@]} -eq 0 ]; then
  mkdir -p "$work/tree"
  (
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
  )
  rm -rf "$work/tree"
  archives=("$work/bench.zip")
fi
windows_archives=()
entries=0 size_kb=0
for a in "${archives[@]}"; do
  windows_archives+=("$(to_windows "$a")")
  entries=$(( entries + $(unzip -Z1 "$a" | wc -l) ))
  size_kb=$(( size_kb + $(stat -c %s "$a") / 1024 ))
done

unzip_all() {
  mkdir -p "$work/unzip"
  local i=0 a
  for a in "${archives[@]}"; do unzip -q -o "$a" -d "$work/unzip/out$i"; i=$((i + 1)); done
}

component=() floor=() unzipped=()
"$build/wine-prefix" start
for r in $(seq 1 "$rounds"); do
  out=$("$build/wine-run" "$exe" "$(to_windows "$work/wine")" 1 $((r % 2)) "${windows_archives[@]}" | tr -d '\r')
  component+=("$(echo "$out" | awk '{ print $2 }')")
  floor+=("$(echo "$out" | awk '{ print $4 }')")
  got=$(echo "$out" | awk '{ print $6 }')
  rm -rf "$work/unzip"
  t=$(elapsed_ms unzip_all) || { echo "unzip failed" >&2; exit 1; }
  unzipped+=("$t")
done
# The Wine side must have produced the same files as unzip. Compared by
# content: unzip keeps the archive's GBK name bytes, Wine writes UTF-8 names.
# md5sum marks a line whose name it had to escape (a GBK trail byte 0x5C is
# a backslash) with a leading backslash: dropped, the digest is the same.
contents() { (cd "$1" && find . -type f -exec md5sum {} + | awk '{ sub(/^\\/, "", $1); print $1 }' | sort); }
[ "$(contents "$work/unzip")" = "$(contents "$work/wine")" ] || { echo "trees differ" >&2; exit 1; }

c=$(median "${component[@]}") f=$(median "${floor[@]}") u=$(median "${unzipped[@]}")
echo "archives: ${size_kb} KB, ${entries} entries (unpacked by each side: ${got})"
echo "component (Wine) $(shown "${component[@]}") ms   floor (Wine) $(shown "${floor[@]}") ms   unzip (native) $(shown "${unzipped[@]}") ms   medians (min–max) of ${rounds}, interleaved"
echo "ratio of the medians component / floor: $(ratio "$c" "$f")   component / unzip: $(ratio "$c" "$u")   floor / unzip: $(ratio "$f" "$u")"
mapfile -t cf < <(paired component floor)
mapfile -t cu < <(paired component unzipped)
echo "per-round ratios, median (min–max): component / floor $(DIGITS=2 shown "${cf[@]}")   component / unzip $(DIGITS=2 shown "${cu[@]}")"
if [ -n "${BENCH_RESULTS:-}" ]; then
  {
    echo "extract_component_ms $c"
    echo "extract_floor_ms $f"
    echo "extract_unzip_ms $u"
    echo "extract_ratio_floor $(ratio "$c" "$f")"
    echo "extract_ratio_unzip $(ratio "$c" "$u")"
    echo "extract_paired_floor $(DIGITS=2 median "${cf[@]}")"
    echo "extract_paired_unzip $(DIGITS=2 median "${cu[@]}")"
  } >>"$BENCH_RESULTS"
fi
