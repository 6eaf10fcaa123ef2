#!/usr/bin/env bash
# First window against the payloads' size: the setup as built (the demo
# payloads) against the same stub carrying a program archive of a few hundred
# MB more (the demo archive plus one file of MB megabytes, stored, so making it
# costs no compression), both started the same way by install_bench.exe
# (CreateProcess, then the first visible window with the wizard's title),
# rounds interleaved with the order turning each round. The payload check runs
# beside the window: the window must not wait for it.
#
# Figures: first window of each (median, min–max), the ratio large / demo
# (median of the per-round ratios and ratio of the medians; goal: at most
# 1.1), and each one's payload check (its thread's two marks) and where the
# check ended against the first paint.
#
# Run after building:
#   bench/window/payload_size.sh [BUILD_DIR] [ROUNDS] [MB]
# BUILD_DIR defaults to ./build, ROUNDS to 5, MB to 300. Headless (Wine's
# null display driver). The large setup is made in BUILD_DIR/bench-payload-size
# (removed at the end; kept with KEEP=1) and takes MB megabytes twice there.
# BENCH_STUB names another linked setup (another build's stub, for a
# before/after comparison): both sides are then made from it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-5}
mb=${3:-300}
# shellcheck source=../lib.sh
. "$here/../lib.sh"
exe=$build/bench/install/install_bench.exe
[ -f "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
# shellcheck source=/dev/null
. "$build/bench/install/payload_paths.sh"
for f in "$setup_exe" "$setup_stub" "$payload_overlay" "$program_archive" "$database_archive" "$driver_package"; do
  [ -f "$f" ] || { echo "build first: $f is missing" >&2; exit 1; }
done

work=$build/bench-payload-size
rm -rf "$work"
mkdir -p "$work/runs"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# The large program archive: the demo one with a file of $mb MB added,
# stored. Its bytes are random, so no layer below can make it small.
large_archive=$work/program-large.zip
cp "$program_archive" "$large_archive"
head -c "$((mb * 1024 * 1024))" /dev/urandom >"$work/filler.bin"
(cd "$work" && zip -q -0 "$large_archive" filler.bin)
rm -f "$work/filler.bin"
large_setup=$work/OrvanePelmoraSetup-large.exe
"$build/wine-prefix" start
stub=${BENCH_STUB:-$setup_stub}
# carry <out> <program archive> : the stub with the payloads appended, each
# carried as it is (the file carried, written and listed is the vendor's).
carry() {
  local p d v
  p=$(to_windows "$2") d=$(to_windows "$database_archive") v=$(to_windows "$driver_package")
  "$build/wine-run" "$payload_overlay" "$(to_windows "$1")" "$(to_windows "$stub")" as-is \
    "$p" "$p" "$p" "$d" "$d" "$d" "$v" "$v" "$v" >/dev/null
}
carry "$large_setup" "$large_archive"
rm -f "$large_archive"
if [ -n "${BENCH_STUB:-}" ]; then
  setup_exe=$work/OrvanePelmoraSetup-demo.exe
  carry "$setup_exe" "$program_archive"
fi
demo_mb=$(awk -v b="$(stat -c %s "$setup_exe")" 'BEGIN { printf "%.1f", b / 1048576 }')
large_mb=$(awk -v b="$(stat -c %s "$large_setup")" 'BEGIN { printf "%.1f", b / 1048576 }')

demo=() large=() demo_check=() large_check=() demo_after=() large_after=()
# step <steps line> <from> <to> : ms from step <from> to step <to>; "-" when
# either is missing (a check still running when the steps were read).
step() {
  awk -v a="$2" -v b="$3" '{ for (i = 2; i < NF; i += 2) t[$i] = $(i + 1)
    if ((a in t) && (b in t)) printf "%.1f", t[b] - t[a]; else printf "-" }' <<<"$1"
}
round() {  # round <demo|large> <n>
  local out setup=$setup_exe
  [ "$1" = large ] && setup=$large_setup
  out=$(BENCH_SETUP_EXE=$(to_windows "$setup") "$build/wine-run" "$exe" start setup "$(to_windows "$work/runs/$1$2")" |
    tr -d '\r')
  case "$out" in window_ms*) ;; *) echo "$1 round $2 failed: $out" >&2; exit 1 ;; esac
  echo "$out"
}
for r in $(seq 1 "$rounds"); do
  sides="demo large"
  [ $((r % 2)) -eq 0 ] && sides="large demo"
  for side in $sides; do
    out=$(round "$side" "$r")
    read -r _ ms _ <<<"$(head -n 1 <<<"$out")"
    steps=$(sed -n 2p <<<"$out")
    check=$(step "$steps" check_begin check_end)
    after=$(step "$steps" painted check_end)
    case $side in
      demo) demo+=("$ms"); [ "$check" = - ] || demo_check+=("$check"); [ "$after" = - ] || demo_after+=("$after") ;;
      large) large+=("$ms"); [ "$check" = - ] || large_check+=("$check"); [ "$after" = - ] || large_after+=("$after") ;;
    esac
  done
done

shown_or_none() { if [ $# -gt 0 ]; then shown "$@"; else printf 'not ended within 300 ms of the window'; fi; }
d=$(median "${demo[@]}") l=$(median "${large[@]}")
mapfile -t ld < <(paired large demo)
echo "setup files: demo ${demo_mb} MB, large ${large_mb} MB (program archive + ${mb} MB stored)"
echo "first window: demo $(shown "${demo[@]}") ms   large $(shown "${large[@]}") ms   medians (min–max) of ${rounds}, interleaved"
echo "ratio large / demo: per-round median $(DIGITS=2 shown "${ld[@]}")   ratio of the medians $(ratio "$l" "$d")   goal <= 1.1"
echo "payload check on its thread, ms: demo $(shown_or_none "${demo_check[@]}")   large $(shown_or_none "${large_check[@]+"${large_check[@]}"}")"
echo "check's end after the first paint, ms: demo $(shown_or_none "${demo_after[@]}")   large $(shown_or_none "${large_after[@]+"${large_after[@]}"}")"
if [ -n "${BENCH_RESULTS:-}" ]; then
  {
    echo "payload_size_demo_ms $d"
    echo "payload_size_large_ms $l"
    echo "payload_size_paired $(DIGITS=2 median "${ld[@]}")"
    echo "payload_size_ratio $(ratio "$l" "$d")"
  } >>"$BENCH_RESULTS"
fi
