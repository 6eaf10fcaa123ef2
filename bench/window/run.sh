#!/usr/bin/env bash
# First-window and memory benchmark: the setup program against the bare
# window program (bare_window.exe, a program that only opens a window) and
# against its platform variant (bare_window_platform.exe: the same window
# after the setup's platform start, with the setup's manifest and system-DLL
# imports: comctl32 from the system folder with InitCommonControlsEx, and
# OleInitialize), all three started the same way by install_bench.exe
# (CreateProcess, then the first visible window with the program's title),
# rounds interleaved with the order turning each round. Memory is each
# program's peak working set 300 ms after its window appeared.
#
# Figures: setup / bare (the goal's); the platform start's cost (platform −
# bare); two floors per round, each the setup's required work (background
# picture, controls, as the setup's step marks time them; the payload check
# runs on a thread of its own beside them and is shown apart) on top
# of the bare program or of the platform variant; setup / each floor; and
# what the setup spends beyond the platform floor, step by step.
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

setup=() bare=() platform=() setup_peak=() bare_peak=() floor=() platform_floor=() platform_cost=()
"$build/wine-prefix" start
round() {  # round <setup|bare|platform> <n>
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
  "before main:start:main" "to the check's thread:main:check_started"
  "toolkit start:check_started:toolkit" " comctl32 + init:check_started:common_controls" " OleInitialize:common_controls:com"
  " dispatch window:com:toolkit" "work folder:toolkit:modal"
  " work folder's name:toolkit:work_folder" " window description:work_folder:modal" "window:modal:window"
  "background picture:window:background" "controls:background:controls" "created event:controls:created"
  "shown:created:shown" "first paint:shown:painted")
# The payload check's thread, beside the window (it reads once the window is
# painted): its time and its end against the first paint, when it had ended
# by the time the steps were read (300 ms after the window).
check_ms=() check_after=()
optional_part() {  # optional_part <steps line> <from> <to> <array>
  local -n into=$4
  local v
  v=$(part "$1" "$2" "$3" 2>/dev/null) && into+=("$v")
  return 0
}
bare_parts=("before main:start:main" "class and window:main:window" "shown:window:shown" "first paint:shown:painted")
platform_parts=("before main:start:main" "comctl32 + init:main:common_controls" "OleInitialize:common_controls:com"
  "class and window:com:window" "shown:window:shown" "first paint:shown:painted")
# The setup against the platform variant, step by step: "name:setup part:platform
# part" (a part name, or - for a step the variant does not have).
beyond_parts=("before main:before main:before main" "to the check's thread:to the check's thread:-"
  "comctl32 + init: comctl32 + init:comctl32 + init" "OleInitialize: OleInitialize:OleInitialize"
  "dispatch window: dispatch window:-" "work folder's name: work folder's name:-"
  "window description: window description:-"
  "window (classes, window):window:class and window" "created event:created event:-" "shown:shown:shown"
  "first paint:first paint:first paint")
declare -A setup_part bare_part platform_part beyond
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
# nth <n> <numbers> : the n-th of the numbers (this round's value of a part).
nth() { awk -v n="$1" '{ print $n }' <<<"$2"; }
orders=("setup bare platform" "bare platform setup" "platform setup bare")
for r in $(seq 1 "$rounds"); do
  # Turn which side goes first.
  for side in ${orders[$((r % 3))]}; do
    out=$(round "$side" "$r")
    read -r _ ms _ kb _ <<<"$(head -n 1 <<<"$out")"
    steps=$(sed -n 2p <<<"$out")
    case $side in
      setup) setup+=("$ms") setup_peak+=("$kb"); add_parts setup_parts setup_part "$steps"
        optional_part "$steps" check_begin check_end check_ms
        optional_part "$steps" painted check_end check_after ;;
      bare) bare+=("$ms") bare_peak+=("$kb"); add_parts bare_parts bare_part "$steps" ;;
      platform) platform+=("$ms"); add_parts platform_parts platform_part "$steps" ;;
    esac
  done
  # This round's floors: the bare program's time, or the platform variant's,
  # plus the setup's required work.
  i=$((r - 1))
  required=$(awk -v g="$(nth "$r" "${setup_part[background picture]}")" \
    -v c="$(nth "$r" "${setup_part[controls]}")" 'BEGIN { printf "%.1f", g + c }')
  floor+=("$(awk -v b="${bare[$i]}" -v q="$required" 'BEGIN { printf "%.1f", b + q }')")
  platform_floor+=("$(awk -v b="${platform[$i]}" -v q="$required" 'BEGIN { printf "%.1f", b + q }')")
  platform_cost+=("$(awk -v a="${platform[$i]}" -v b="${bare[$i]}" 'BEGIN { printf "%.1f", a - b }')")
  for p in "${beyond_parts[@]}"; do
    IFS=: read -r name from_setup from_platform <<<"$p"
    v=0
    [ "$from_platform" = - ] || v=$(nth "$r" "${platform_part[$from_platform]}")
    beyond[$name]+=" $(awk -v a="$(nth "$r" "${setup_part[$from_setup]}")" -v b="$v" 'BEGIN { printf "%.1f", a - b }')"
  done
done

# print_parts <parts array> <values map> <label> : one line per part, its
# name after the label, then the median (min–max) of its values.
print_parts() {
  local -n parts_of=$1 values_of=$2
  local p name
  for p in "${parts_of[@]}"; do
    IFS=: read -r name _ _ <<<"$p"
    # shellcheck disable=SC2086
    printf '  %-28s %s\n' "$3$name" "$(shown ${values_of[$name]})"
  done
}

s=$(median "${setup[@]}") b=$(median "${bare[@]}")
sp=$(median "${setup_peak[@]}") bp=$(median "${bare_peak[@]}")
exe_kb=$(( $(stat -c %s "$setup_exe") / 1024 ))
pl=$(median "${platform[@]}")
echo "first window: setup $(shown "${setup[@]}") ms   bare window $(shown "${bare[@]}") ms   bare window after the platform start $(shown "${platform[@]}") ms   medians (min–max) of ${rounds}, interleaved"
mapfile -t sb < <(paired setup bare)
echo "ratio of the medians setup / bare: $(ratio "$s" "$b")   per-round ratios, median (min–max): $(DIGITS=2 shown "${sb[@]}")"
echo "where the time goes, ms, medians (min–max) of ${rounds} (platform: the bare window after the platform start):"
print_parts setup_parts setup_part "setup "
if [ ${#check_ms[@]} -gt 0 ]; then
  printf '  %-28s %s   (ended after the first paint by %s; %d of %d rounds had ended when read)\n' "setup payload check (thread)" \
    "$(shown "${check_ms[@]}")" "$(shown "${check_after[@]}")" "${#check_ms[@]}" "$rounds"
else
  printf '  %-28s not ended 300 ms after the window in any round\n' "setup payload check (thread)"
fi
print_parts bare_parts bare_part "bare  "
print_parts platform_parts platform_part "platform "
f=$(median "${floor[@]}")
mapfile -t sf < <(paired setup floor)
echo "required-work floor (bare + background picture + controls, per round; the payload check runs beside): $(shown "${floor[@]}") ms"
echo "ratio of the medians setup / floor: $(ratio "$s" "$f")   per-round ratios, median (min–max): $(DIGITS=2 shown "${sf[@]}")"
echo "platform start's cost (bare after platform start − bare, per round): $(shown "${platform_cost[@]}") ms"
pf=$(median "${platform_floor[@]}")
mapfile -t spf < <(paired setup platform_floor)
echo "platform floor (bare after platform start + background picture + controls, per round): $(shown "${platform_floor[@]}") ms"
echo "ratio of the medians setup / platform floor: $(ratio "$s" "$pf")   per-round ratios, median (min–max): $(DIGITS=2 shown "${spf[@]}")"
echo "the setup beyond the platform floor, ms, setup − bare after platform start per round, medians (min–max):"
print_parts beyond_parts beyond ""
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
    echo "window_platform_ms $pl"
    echo "window_platform_cost_ms $(median "${platform_cost[@]}")"
    echo "window_platform_floor_ms $pf"
    echo "window_platform_floor_ratio $(ratio "$s" "$pf")"
    echo "window_platform_floor_paired $(DIGITS=2 median "${spf[@]}")"
    echo "window_setup_peak_kb $sp"
    echo "window_bare_peak_kb $bp"
    echo "exe_kb $exe_kb"
  } >>"$BENCH_RESULTS"
fi
