#!/usr/bin/env bash
# First-window and memory benchmark: the setup program against the bare
# window program (bare_window.exe, a program that only opens a window), both
# started the same way by install_bench.exe (CreateProcess, then the first
# visible window with the program's title), rounds interleaved. Memory is
# each program's peak working set 300 ms after its window appeared.
#
# Run after building:
#   bench/window/run.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR defaults to ./build, ROUNDS to 5. Headless (Wine's null display
# driver). Prints medians (min–max) and the ratio setup / bare; with
# BENCH_RESULTS set, also appends "key value" lines to that file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-5}
# shellcheck source=../lib.sh
. "$here/../lib.sh"
exe=$build/bench/install/install_bench.exe
[ -f "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
# shellcheck source=/dev/null
. "$build/bench/install/payload_paths.sh"

work=$build/bench-window
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

setup=() bare=() setup_peak=() bare_peak=() floor=()
"$build/wine-prefix" start
round() {  # round <setup|bare> <n>
  local out
  out=$("$build/wine-run" "$exe" start "$1" "$(to_windows "$work/$1$2")" | tr -d '\r')
  case "$out" in window_ms*) ;; *) echo "$1 round $2 failed: $out" >&2; exit 1 ;; esac
  echo "$out"
}
# part <steps line> <from> <to> : ms from step <from> to step <to> (from
# "start": CreateProcess); fails when either is missing.
part() {
  local v
  v=$(awk -v a="$2" -v b="$3" '{ t["start"] = 0; for (i = 2; i < NF; i += 2) t[$i] = $(i + 1)
    if ((a in t) && (b in t)) printf "%.1f", t[b] - t[a] }' <<<"$1")
  [ -n "$v" ] || { echo "no step times $2 to $3 in: $1" >&2; return 1; }
  echo "$v"
}
setup_parts=(
  "before main:start:main" "to the payload check:main:check_begin" "payload check:check_begin:check_end"
  "toolkit start:check_end:toolkit" "work folder, run log:toolkit:modal" "window:modal:window"
  "background picture:window:background" "controls:background:controls" "created event:controls:created"
  "shown:created:shown" "first paint:shown:painted")
bare_parts=("before main:start:main" "class and window:main:window" "shown:window:shown" "first paint:shown:painted")
declare -A setup_part bare_part
# add_parts <parts array> <totals map> <steps line> : appends each part's ms.
add_parts() {
  local -n parts=$1 totals=$2
  local p name from to v
  for p in "${parts[@]}"; do
    IFS=: read -r name from to <<<"$p"
    v=$(part "$3" "$from" "$to") || exit 1
    totals[$name]+=" $v"
  done
}
for r in $(seq 1 "$rounds"); do
  # Alternate which side goes first.
  for side in $([ $((r % 2)) = 1 ] && echo "setup bare" || echo "bare setup"); do
    out=$(round "$side" "$r")
    read -r _ ms _ kb _ <<<"$(head -n 1 <<<"$out")"
    steps=$(sed -n 2p <<<"$out")
    if [ "$side" = setup ]; then
      setup+=("$ms") setup_peak+=("$kb")
      add_parts setup_parts setup_part "$steps"
    else
      bare+=("$ms") bare_peak+=("$kb")
      add_parts bare_parts bare_part "$steps"
    fi
  done
  # This round's floor: the bare program's time plus the setup's required work.
  i=$((r - 1))
  floor+=("$(awk -v b="${bare[$i]}" -v p="$(echo "${setup_part[payload check]}" | awk -v n="$r" '{ print $n }')" \
    -v g="$(echo "${setup_part[background picture]}" | awk -v n="$r" '{ print $n }')" \
    -v c="$(echo "${setup_part[controls]}" | awk -v n="$r" '{ print $n }')" 'BEGIN { printf "%.1f", b + p + g + c }')")
done

s=$(median "${setup[@]}") b=$(median "${bare[@]}")
sp=$(median "${setup_peak[@]}") bp=$(median "${bare_peak[@]}")
exe_kb=$(( $(stat -c %s "$setup_exe") / 1024 ))
echo "first window: setup $(shown "${setup[@]}") ms   bare window $(shown "${bare[@]}") ms   medians (min–max) of ${rounds}, interleaved"
mapfile -t sb < <(paired setup bare)
echo "ratio of the medians setup / bare: $(ratio "$s" "$b")   per-round ratios, median (min–max): $(DIGITS=2 shown "${sb[@]}")"
echo "where the time goes, ms, medians (min–max) of ${rounds}:"
for p in "${setup_parts[@]}"; do
  IFS=: read -r name _ _ <<<"$p"
  # shellcheck disable=SC2086
  printf '  setup %-22s %s\n' "$name" "$(shown ${setup_part[$name]})"
done
for p in "${bare_parts[@]}"; do
  IFS=: read -r name _ _ <<<"$p"
  # shellcheck disable=SC2086
  printf '  bare  %-22s %s\n' "$name" "$(shown ${bare_part[$name]})"
done
f=$(median "${floor[@]}")
mapfile -t sf < <(paired setup floor)
echo "required-work floor (bare + payload check + background picture + controls, per round): $(shown "${floor[@]}") ms"
echo "ratio of the medians setup / floor: $(ratio "$s" "$f")   per-round ratios, median (min–max): $(DIGITS=2 shown "${sf[@]}")"
echo "peak working set at the first window: setup $(shown "${setup_peak[@]}") KB   bare $(shown "${bare_peak[@]}") KB   the setup's .exe ${exe_kb} KB"
if [ -n "${BENCH_RESULTS:-}" ]; then
  {
    echo "window_setup_ms $s"
    echo "window_bare_ms $b"
    echo "window_ratio $(ratio "$s" "$b")"
    echo "window_paired $(DIGITS=2 median "${sb[@]}")"
    echo "window_floor_ms $f"
    echo "window_floor_ratio $(ratio "$s" "$f")"
    echo "window_floor_paired $(DIGITS=2 median "${sf[@]}")"
    echo "window_setup_peak_kb $sp"
    echo "window_bare_peak_kb $bp"
    echo "exe_kb $exe_kb"
  } >>"$BENCH_RESULTS"
fi
