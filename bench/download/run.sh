#!/usr/bin/env bash
# Download benchmark: what the setup weighs with each carriage of its
# payloads, and what page 5 costs with each, on two sets of payloads:
#   demo  the build's demo payloads;
#   real  real software made here from files on this machine: Wine's own PE
#         programs (*.exe) as the program archive, its c*.dll, *.sys and
#         *.tlb as the database archive, both zipped by Info-ZIP's zip at its
#         default level (deflate, each file on its own, as vendors ship), and
#         the demo driver package;
#   dlls  Wine's PE DLLs only, the size the issue measured its "real
#         software" at (47.6 MB unpacked; its exact selection is not
#         recorded): Wine's *.dll files from the smallest up (ties in name
#         order), as many as fit in 47,600,000 bytes, alternately into the
#         program archive (bin/) and the database archive (lib/), zipped and
#         driven as real.
# For each set it builds two setups from the build's stub with the build's
# tools: as-is (the vendor's files as they are) and zstd (each archive
# rewritten stored, each payload one zstd frame made by the build's own zstd
# command, as bench/install/payload_paths.sh names it), and
# compresses the same stored archives with `xz -9e`, each on its own (one
# LZMA2 stream each, the strongest common installer setting), as the yardstick.
#
# Figures (goals: archives zstd / deflate ZIPs at most 0.56 on real software,
# zstd / xz -9e at most 1.10; page 5 zstd / as-is at most 1.0): the sizes,
# their ratios, and page 5 of each setup (install_bench.exe page5, rounds of
# the two setups interleaved, medians) with its peak working set above the
# bare window program's (bench/window) against the bound .exe size + the
# largest frame's window + 8 MB, and its most private memory (committed
# bytes, sampled from its start; what it does not share with other
# processes, so without the DLL images and fonts Wine maps) against the same
# bound, with nothing subtracted. Nothing here asserts.
#
# Run after building:
#   bench/download/run.sh [BUILD_DIR] [ROUNDS] [SETS]
# ROUNDS defaults to 5, SETS to "demo real dlls". With BENCH_RESULTS set, also
# appends "key value" lines to that file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-5}
sets=${3:-demo real dlls}
# shellcheck source=../lib.sh
. "$here/../lib.sh"
# shellcheck source=/dev/null
. "$build/bench/install/payload_paths.sh"
stub=$build/stub/OrvanePelmoraSetup-stub.exe
stored_zip=$build/install/stored_zip.exe
overlay=$build/install/payload_overlay.exe
bench=$build/bench/install/install_bench.exe
for f in "$stub" "$stored_zip" "$overlay" "$bench" "$program_archive" "$database_archive" "$driver_package"; do
  [ -f "$f" ] || { echo "build first: $f is missing" >&2; exit 1; }
done
[ -n "${zstd_command:-}" ] || { echo "the build names no zstd command: build with the zstd carriage" >&2; exit 1; }
read -r -a zstd_command <<<"$zstd_command"
wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows

work=$build/bench-download
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$build/wine-prefix" start

size() { stat -c %s "$1"; }
run_tool() { "$build/wine-run" "$@" | tr -d '\r'; }

# The real-software set's two archives, zipped from a folder of copies (the
# names and times of the files as installed here).
make_real() {  # make_real FOLDER
  local d=$1
  mkdir -p "$d/program/bin" "$d/database/lib"
  cp -p "$wine_dlls"/*.exe "$d/program/bin/"
  cp -p "$wine_dlls"/c*.dll "$wine_dlls"/*.sys "$wine_dlls"/*.tlb "$d/database/lib/"
  (cd "$d/program" && zip -q -r ../program.zip .)
  (cd "$d/database" && zip -q -r ../database.zip .)
  rm -rf "$d/program" "$d/database"
}

# The DLL set's two archives: the smallest DLLs up to the issue's size,
# every other one into each archive.
make_dlls() {  # make_dlls FOLDER
  local d=$1 size name n=0 total=0 limit=47600000
  mkdir -p "$d/program/bin" "$d/database/lib"
  while read -r size name; do
    [ $((total + size)) -le $limit ] || break
    total=$((total + size))
    if [ $((n % 2)) -eq 0 ]; then cp -p "$wine_dlls/$name" "$d/program/bin/"; else cp -p "$wine_dlls/$name" "$d/database/lib/"; fi
    n=$((n + 1))
  done < <(cd "$wine_dlls" && stat -c '%s %n' -- *.dll | LC_ALL=C sort -k1,1n -k2,2)
  (cd "$d/program" && zip -q -r ../program.zip .)
  (cd "$d/database" && zip -q -r ../database.zip .)
  rm -rf "$d/program" "$d/database"
}

for set in $sets; do
  d=$work/$set
  mkdir -p "$d"
  if [ "$set" = real ] || [ "$set" = dlls ]; then
    "make_$set" "$d"
    cp "$driver_package" "$d/driver.msi"
  else
    cp "$program_archive" "$d/program.zip"
    cp "$database_archive" "$d/database.zip"
    cp "$driver_package" "$d/driver.msi"
  fi
  for k in program database; do
    run_tool "$stored_zip" "$(to_windows "$d/$k.zip")" "$(to_windows "$d/$k.stored.zip")"
    "${zstd_command[@]}" "$d/$k.stored.zip" -o "$d/$k.zst"
    xz -9e -k -c "$d/$k.stored.zip" >"$d/$k.xz"
  done
  "${zstd_command[@]}" "$d/driver.msi" -o "$d/driver.zst"
  xz -9e -k -c "$d/driver.msi" >"$d/driver.xz"
  w() { to_windows "$d/$1"; }
  run_tool "$overlay" "$(w setup-as-is.exe)" "$(to_windows "$stub")" as-is \
    "$(w program.zip)" "$(w program.zip)" "$(w program.zip)" \
    "$(w database.zip)" "$(w database.zip)" "$(w database.zip)" \
    "$(w driver.msi)" "$(w driver.msi)" "$(w driver.msi)"
  run_tool "$overlay" "$(w setup-zstd.exe)" "$(to_windows "$stub")" zstd \
    "$(w program.zst)" "$(w program.stored.zip)" "$(w program.zip)" \
    "$(w database.zst)" "$(w database.stored.zip)" "$(w database.zip)" \
    "$(w driver.zst)" "$(w driver.msi)" "$(w driver.msi)"

  entries=$(( $(unzip -Z1 "$d/program.zip" | wc -l) + $(unzip -Z1 "$d/database.zip" | wc -l) ))
  unpacked=$(( $(unzip -Zt "$d/program.zip" | awk '{ print $3 }') + $(unzip -Zt "$d/database.zip" | awk '{ print $3 }') ))
  zips=$(( $(size "$d/program.zip") + $(size "$d/database.zip") ))
  frames=$(( $(size "$d/program.zst") + $(size "$d/database.zst") ))
  xzs=$(( $(size "$d/program.xz") + $(size "$d/database.xz") ))
  echo "== $set: $entries entries, $unpacked bytes unpacked"
  printf '  %-26s %12s %12s %12s\n' "" "program" "database" "driver"
  printf '  %-26s %12d %12d %12d\n' "vendor's files (deflate)" "$(size "$d/program.zip")" "$(size "$d/database.zip")" "$(size "$d/driver.msi")"
  printf '  %-26s %12d %12d\n' "stored ZIPs" "$(size "$d/program.stored.zip")" "$(size "$d/database.stored.zip")"
  printf '  %-26s %12d %12d %12d\n' "zstd frames (carried)" "$(size "$d/program.zst")" "$(size "$d/database.zst")" "$(size "$d/driver.zst")"
  printf '  %-26s %12d %12d %12d\n' "xz -9e streams" "$(size "$d/program.xz")" "$(size "$d/database.xz")" "$(size "$d/driver.xz")"
  echo "  archives: zstd / deflate ZIPs $(ratio "$frames" "$zips") (goal at most 0.56 on real software)   zstd / xz -9e $(ratio "$frames" "$xzs") (goal at most 1.10)"
  old=$(size "$d/setup-as-is.exe") new=$(size "$d/setup-zstd.exe")
  xz_setup=$(( $(size "$stub") + xzs + $(size "$d/driver.xz") ))
  echo "  setup: as-is $old bytes   zstd $new bytes ($(ratio "$new" "$old") of as-is)   stub + xz -9e streams $xz_setup bytes"
  window=$(frame_window "$d/program.zst" "$d/database.zst" "$d/driver.zst")

  as_is=() zst=() as_is_peak=() zst_peak=() as_is_private=() zst_private=()
  for r in $(seq 1 "$rounds"); do
    for carriage in as-is zstd; do
      out=$(BENCH_SETUP_EXE="$(w "setup-$carriage.exe")" "$build/wine-run" "$bench" page5 "$(to_windows "$d/round-$carriage-$r")" | tr -d '\r')
      case "$out" in page5_ms*) ;; *) echo "$set $carriage round $r failed: $out" >&2; exit 1 ;; esac
      read -r _ ms _ _ _ _ _ _ _ _ _ pk _ <<<"$out"
      pv=${out##* }  # private_kb, the line's last figure
      if [ "$carriage" = as-is ]; then
        as_is+=("$ms") as_is_peak+=("$pk") as_is_private+=("$pv")
      else
        zst+=("$ms") zst_peak+=("$pk") zst_private+=("$pv")
      fi
      rm -rf "$d/round-$carriage-$r"
    done
  done
  # The bare window program's peak working set (Wine's own share, which
  # every windowed program has), to set the setup's peak above it.
  bare_out=$("$build/wine-run" "$bench" start bare "$(to_windows "$d/bare")" | tr -d '\r' | head -1)
  bare_kb=$(echo "$bare_out" | awk '{ print $4 }')
  a=$(median "${as_is[@]}") z=$(median "${zst[@]}")
  mapfile -t za < <(paired zst as_is)
  bound_kb=$(( (new + window) / 1024 + 8192 ))
  echo "  page 5: as-is $(shown "${as_is[@]}") ms   zstd $(shown "${zst[@]}") ms   ratio of the medians zstd / as-is $(ratio "$z" "$a") (goal at most 1.0)   per-round $(DIGITS=2 shown "${za[@]}")   (medians (min–max) of $rounds, interleaved)"
  above_kb=$(( $(DIGITS=0 median "${zst_peak[@]}") - bare_kb ))
  echo "  peak working set: as-is $(DIGITS=0 shown "${as_is_peak[@]}") KB   zstd $(DIGITS=0 shown "${zst_peak[@]}") KB   bare window program $bare_kb KB"
  echo "  zstd's peak above the bare program $above_kb KB against .exe + window ($window bytes) + 8 MB = $bound_kb KB: ratio $(ratio "$above_kb" "$bound_kb") (goal at most 1)"
  private_kb=$(DIGITS=0 median "${zst_private[@]}")
  echo "  most private memory (committed, sampled from the start): as-is $(DIGITS=0 shown "${as_is_private[@]}") KB   zstd $(DIGITS=0 shown "${zst_private[@]}") KB: zstd / bound $(ratio "$private_kb" "$bound_kb")"
  if [ -n "${BENCH_RESULTS:-}" ]; then
    {
      echo "download_${set}_zips $zips"
      echo "download_${set}_frames $frames"
      echo "download_${set}_xz $xzs"
      echo "download_${set}_setup_as_is $old"
      echo "download_${set}_setup_zstd $new"
      echo "download_${set}_page5_as_is_ms $a"
      echo "download_${set}_page5_zstd_ms $z"
      echo "download_${set}_peak_zstd_kb $(median "${zst_peak[@]}")"
      echo "download_${set}_private_zstd_kb $private_kb"
      echo "download_${set}_bound_kb $bound_kb"
    } >>"$BENCH_RESULTS"
  fi
  rm -f "$d"/*.xz
done
