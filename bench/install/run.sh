#!/usr/bin/env bash
# Installation benchmark: page 5 of the real setup under Wine, from the press
# of "开始安装" to the worker's closing line (both archives written to the work
# folder and unpacked, one log record and list line per entry), against the
# system's unzip of the same two archives and against the window-free
# baseline (the same unpacking and log writes without a window,
# unpack_bench.exe). Rounds are interleaved: setup, unzip, window-free, again.
# An outside WM_NULL probe every 10 ms measures how fast the window answers
# during page 5 (BENCH_PROBE=0 turns it off). Its floor comes from the same
# rounds: right after each setup round the bare window program is probed the
# same way while the floor unpacker (bench/floor) unpacks the same two
# archives again and again beside it for as long as that round's page 5 took
# (install_bench.exe loaded): the answers any window gets from this machine
# under that load.
#
# Run after building:
#   bench/install/run.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR defaults to ./build, ROUNDS to 5. With BENCH_DISPLAY=xvfb the
# setup runs on a fresh Xvfb display in its own Wine desktop (real drawing);
# otherwise headless (Wine's null display driver). With BENCH_HANDLERS=1 the
# setup also times each message its interface thread handles, and the
# longest of each round and the thread's busy share are printed (the marks
# cost a little time of their own: compare figures taken the same way).
# Prints medians (min–max)
# and the ratios of the medians; with BENCH_RESULTS set, also appends
# "key value" lines to that file for bench/run.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-5}
# shellcheck source=../lib.sh
. "$here/../lib.sh"
exe=$build/bench/install/install_bench.exe
baseline=$build/bench/install/unpack_bench.exe
[ -f "$exe" ] && [ -f "$baseline" ] || { echo "build first: $exe or $baseline is missing" >&2; exit 1; }
# shellcheck source=/dev/null
. "$build/bench/install/payload_paths.sh"
mode=${BENCH_DISPLAY:-headless}
probe=probe
[ "${BENCH_PROBE:-1}" = 1 ] || probe=

work=$build/bench-install-$mode
rm -rf "$work"
mkdir -p "$work"
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

in_display() {  # in_display <program> <args...>: runs it where the setup runs
  "$build/wine-run" "$@" | tr -d '\r'
}
if [ "$mode" = xvfb ]; then
  display=$(free_display) || { echo "no free X display" >&2; exit 1; }
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
  # Its own Wine desktop on that display, so it never meets the windowless
  # desktop of a headless run sharing the Wine server.
  in_display() {
    DISPLAY=:$display KEEP_DISPLAY=1 timeout 600 "$build/wine-run" explorer "/desktop=bench$$,1024x768" "$@" | tr -d '\r'
  }
fi
setup_round() {  # setup_round <n>: one page-5 round, its result line
  in_display "$exe" page5 "$(to_windows "$work/setup$1")" $probe
}
loaded_round() {  # loaded_round <n> <ms>: the bare window probed under the floor unpacker's load
  in_display "$exe" loaded "$(to_windows "$work/loaded$1")" "$2" "$(to_windows "$program_archive")" \
    "$(to_windows "$database_archive")"
}

unzip_both() {
  mkdir -p "$work/unzip"
  unzip -q -o "$program_archive" -d "$work/unzip/app"
  unzip -q -o "$database_archive" -d "$work/unzip/db"
}

setup=() unzipped=() free=() max=() p99=() peak=() loaded_max=() loaded_p99=() passes=() handler=() busy=()
"$build/wine-prefix" start
for r in $(seq 1 "$rounds"); do
  out=$(setup_round "$r")
  case "$out" in page5_ms*) ;; *) echo "setup round $r failed: $out" >&2; exit 1 ;; esac
  read -r _ ms _ lines _ probes _ mx _ p _ pk _ hm _ bs <<<"$out"
  setup+=("$ms") max+=("$mx") p99+=("$p") peak+=("$pk")
  [ -z "${hm:-}" ] || handler+=("$hm") busy+=("$bs")
  rm -rf "$work/setup$r"
  if [ -n "$probe" ]; then
    out=$(loaded_round "$r" "${ms%.*}")
    case "$out" in loaded_ms*) ;; *) echo "loaded round $r failed: $out" >&2; exit 1 ;; esac
    read -r _ _ _ pa _ _ _ lmx _ lp <<<"$out"
    loaded_max+=("$lmx") loaded_p99+=("$lp") passes+=("$pa")
    rm -rf "$work/loaded$r"
  fi
  t=$(elapsed_ms unzip_both) || { echo "unzip failed" >&2; exit 1; }
  unzipped+=("$t")
  rm -rf "$work/unzip"
  out=$("$build/wine-run" "$baseline" "$(to_windows "$work/free$r")" | tr -d '\r')
  case "$out" in unpack_ms*) ;; *) echo "window-free round $r failed: $out" >&2; exit 1 ;; esac
  free+=("$(echo "$out" | awk '{ print $2 }')")
  rm -rf "$work/free$r"
done

s=$(median "${setup[@]}") u=$(median "${unzipped[@]}") f=$(median "${free[@]}")
echo "page 5 ($mode): setup $(shown "${setup[@]}") ms   unzip of both archives $(shown "${unzipped[@]}") ms   window-free $(shown "${free[@]}") ms   (${lines} list lines; medians (min–max) of ${rounds}, interleaved)"
echo "ratio of the medians setup / unzip: $(ratio "$s" "$u")   window-free / unzip: $(ratio "$f" "$u")   the window's share: $(awk -v s="$s" -v f="$f" 'BEGIN { printf "%.0f", s - f }') ms"
mapfile -t su < <(paired setup unzipped)
mapfile -t fu < <(paired free unzipped)
echo "per-round ratios, median (min–max): setup / unzip $(DIGITS=2 shown "${su[@]}")   window-free / unzip $(DIGITS=2 shown "${fu[@]}")"
if [ -n "$probe" ]; then
  echo "window answers (WM_NULL every 10 ms, ${probes} in the last round): max $(shown "${max[@]}") ms   99th percentile $(shown "${p99[@]}") ms"
  echo "the floor, the bare window under the floor unpacker's load for as long (passes of both archives $(DIGITS=0 shown "${passes[@]}")): max $(shown "${loaded_max[@]}") ms   99th percentile $(shown "${loaded_p99[@]}") ms"
  mapfile -t ml < <(paired max loaded_max)
  mapfile -t pl < <(paired p99 loaded_p99)
  [ ${#handler[@]} = 0 ] ||
    echo "the interface thread's longest message: $(shown "${handler[@]}") ms   busy share of page 5: $(DIGITS=2 shown "${busy[@]}")"
  echo "setup / floor, per-round ratios, median (min–max): max $(DIGITS=2 shown "${ml[@]}")   99th percentile $(DIGITS=2 shown "${pl[@]}");  worst max: setup $(stats "${max[@]}" | awk '{ print $3 }') ms, floor $(stats "${loaded_max[@]}" | awk '{ print $3 }') ms"
fi
if [ -n "${BENCH_RESULTS:-}" ]; then
  {
    echo "page5_${mode}_setup_ms $s"
    echo "page5_${mode}_unzip_ms $u"
    echo "page5_${mode}_free_ms $f"
    echo "page5_${mode}_ratio $(ratio "$s" "$u")"
    echo "page5_${mode}_paired $(DIGITS=2 median "${su[@]}")"
    echo "page5_${mode}_max_ms $(stats "${max[@]}" | awk '{ print $3 }')"
    echo "page5_${mode}_p99_ms $(median "${p99[@]}")"
    echo "page5_${mode}_peak_kb $(median "${peak[@]}")"
    if [ -n "$probe" ]; then
      echo "page5_${mode}_max_median_ms $(median "${max[@]}")"
      echo "floor_${mode}_max_ms $(stats "${loaded_max[@]}" | awk '{ print $3 }')"
      echo "floor_${mode}_max_median_ms $(median "${loaded_max[@]}")"
      echo "floor_${mode}_p99_ms $(median "${loaded_p99[@]}")"
      echo "floor_${mode}_paired_max $(DIGITS=2 median "${ml[@]}")"
      echo "floor_${mode}_paired_p99 $(DIGITS=2 median "${pl[@]}")"
    fi
    if [ ${#handler[@]} -gt 0 ]; then
      echo "handler_${mode}_max_median_ms $(median "${handler[@]}")"
      echo "handler_${mode}_max_ms $(stats "${handler[@]}" | awk '{ print $3 }')"
      echo "handler_${mode}_busy $(DIGITS=2 median "${busy[@]}")"
    fi
  } >>"$BENCH_RESULTS"
fi
