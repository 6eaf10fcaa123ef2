#!/usr/bin/env bash
# All of page 5's and start-up's benchmarks in one run, each figure a ratio
# against a baseline measured in the same run (rounds interleaved, medians):
#   1. page 5, headless: the setup from "开始安装" to its closing line against
#      native unzip of the same two archives (and the window-free baseline);
#   2. page 5 under Xvfb (real drawing), the same;
#   3. extraction: the ZIP component against the floor unpacker and unzip,
#      on the two payload archives;
#   4. responsiveness: the longest answer of the wizard window to an outside
#      WM_NULL sent every 10 ms during page 5 (both display modes), and the
#      99th percentile;
#   5. first window: process start to the wizard's window against a bare
#      window program started the same way, and against the required-work
#      floor (the bare program + the setup's background picture and
#      controls; the payload check runs beside them), and against the platform floor (the same on
#      top of the bare program after the setup's platform start: its manifest,
#      imports, comctl32 with InitCommonControlsEx, OleInitialize), with the
#      setup's time broken into its steps;
#      beside its floor: the bare window program probed the same way while the
#      floor unpacker unpacks the same archives beside it for as long;
#   6. memory: the setup's peak working set at the end of page 5 above the
#      bare program's, against the setup's .exe size + the largest window its
#      zstd frames ask for (none when carried as is) + 8 MB;
#   7. first window with a program archive 300 MB larger (stored) against the
#      setup as built (bench/window/payload_size.sh).
# Goals: 1, 2 at most 3; 3 at most 1.15; 4 at most 50 ms; 5 at most 1.5;
# 6 at most 1; 7 at most 1.1. Nothing here asserts: the figures are printed.
#
# Run after building:
#   bench/run.sh [BUILD_DIR] [ROUNDS]      (ROUNDS default 5)
# With BENCH_HANDLERS=1 the page-5 rounds also time the setup's interface
# thread message by message, and the summary adds its longest message.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-5}
# shellcheck source=lib.sh
. "$here/lib.sh"
# shellcheck source=/dev/null
. "$build/bench/install/payload_paths.sh"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
export BENCH_RESULTS=$results

echo "== extraction (both payload archives)"
echo "load at the start:$(uptime | sed 's/.*load average/ load average/')"
"$here/extract/run.sh" "$build" "$rounds" "$program_archive" "$database_archive"
echo "== page 5, headless"
echo "load at the start:$(uptime | sed 's/.*load average/ load average/')"
BENCH_DISPLAY=headless "$here/install/run.sh" "$build" "$rounds"
echo "== page 5, Xvfb"
echo "load at the start:$(uptime | sed 's/.*load average/ load average/')"
BENCH_DISPLAY=xvfb "$here/install/run.sh" "$build" "$rounds"
echo "== first window and memory"
echo "load at the start:$(uptime | sed 's/.*load average/ load average/')"
"$here/window/run.sh" "$build" "$rounds"
echo "== first window against the payloads' size"
echo "load at the start:$(uptime | sed 's/.*load average/ load average/')"
"$here/window/payload_size.sh" "$build" "$rounds"

get() { awk -v k="$1" '$1 == k { print $2 }' "$results"; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "within goal" : "OVER goal") }'; }
worst_max=$(awk 'BEGIN { m = 0 } /^page5_.*_max_ms / { if ($2 > m) m = $2 } END { print m }' "$results")
worst_p99=$(awk 'BEGIN { m = 0 } /^page5_.*_p99_ms / { if ($2 > m) m = $2 } END { print m }' "$results")
above_kb=$(awk -v s="$(get page5_headless_peak_kb)" -v b="$(get window_bare_peak_kb)" 'BEGIN { printf "%d", s - b }')
window_kb=$(( $(frame_window $carried_payloads) / 1024 ))
allowed_kb=$(( $(get exe_kb) + window_kb + 8192 ))
memory_ratio=$(ratio "$above_kb" "$allowed_kb")
echo
echo "== summary ($rounds interleaved rounds; ratios: median of the per-round ratios, and of the medians)"
echo "load at the end:$(uptime | sed 's/.*load average/ load average/'), $(date -u +%H:%M) UTC"
printf '%-40s %6s %6s  goal <= %-5s %s\n' \
  "page 5 headless, setup / unzip" "$(get page5_headless_paired)" "$(get page5_headless_ratio)" 3 "$(verdict "$(get page5_headless_paired)" 3)" \
  "page 5 under Xvfb, setup / unzip" "$(get page5_xvfb_paired)" "$(get page5_xvfb_ratio)" 3 "$(verdict "$(get page5_xvfb_paired)" 3)" \
  "extraction, component / floor" "$(get extract_paired_floor)" "$(get extract_ratio_floor)" 1.15 "$(verdict "$(get extract_paired_floor)" 1.15)" \
  "window answer, worst max / 50 ms" "$(ratio "$worst_max" 50)" "" 1 "$(verdict "$worst_max" 50)" \
  "first window, setup / bare" "$(get window_paired)" "$(get window_ratio)" 1.5 "$(verdict "$(get window_paired)" 1.5)" \
  "first window, 300 MB more payload / demo" "$(get payload_size_paired)" "$(get payload_size_ratio)" 1.1 "$(verdict "$(get payload_size_paired)" 1.1)" \
  "memory, peak above bare / (exe + window + 8 MB)" "$memory_ratio" "" 1 "$(verdict "$memory_ratio" 1)"
printf '%-40s %6s %6s\n' \
  "first window, setup / required-work floor" "$(get window_floor_paired)" "$(get window_floor_ratio)" \
  "first window, setup / platform floor" "$(get window_platform_floor_paired)" "$(get window_platform_floor_ratio)"
for mode in headless xvfb; do
  printf '%-40s %s\n' "window answers $mode, setup / floor" \
    "max $(get page5_${mode}_max_median_ms) / $(get floor_${mode}_max_median_ms) ms (median of the rounds' maxima), per round $(get floor_${mode}_paired_max);  worst max $(get page5_${mode}_max_ms) / $(get floor_${mode}_max_ms) ms;  99th percentile $(get page5_${mode}_p99_ms) / $(get floor_${mode}_p99_ms) ms, per round $(get floor_${mode}_paired_p99)"
done
for mode in headless xvfb; do
  [ -z "$(get handler_${mode}_max_ms)" ] ||
    printf '%-40s %s\n' "interface thread $mode, longest message" \
      "$(get handler_${mode}_max_median_ms) ms (median of the rounds), worst $(get handler_${mode}_max_ms) ms; busy $(get handler_${mode}_busy) of page 5"
done
echo "(extraction component / unzip $(get extract_ratio_unzip); window answers: worst max ${worst_max} ms, worst 99th percentile ${worst_p99} ms;"
echo " window-free page 5 / unzip: headless $(ratio "$(get page5_headless_free_ms)" "$(get page5_headless_unzip_ms)");"
echo " first window: platform start's cost $(get window_platform_cost_ms) ms (bare after the platform start $(get window_platform_ms) ms, bare $(get window_bare_ms) ms);"
echo " memory: peak ${above_kb} KB above the bare program, allowed ${allowed_kb} KB = .exe $(get exe_kb) KB + frame window ${window_kb} KB + 8192 KB)"
