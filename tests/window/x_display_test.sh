#!/usr/bin/env bash
# The wizard window on a real X display: centred at two screen sizes, and
# moved by a left-button drag on its background or on a Label but not by one
# on a button or an edit box. Starts its own Xvfb on a free display and runs
# the setup in a Wine virtual desktop of the wanted size, so it never meets
# the windowless desktop the other tests share.
#   x_display_test.sh <wine-run> <setup.exe> <window_probe.exe>
set -u
wine_run=$1 setup=$2 probe=$3
fail=0
check() {  # check <description> <actual> <expected>
  if [ "$2" == "$3" ]; then echo "ok   $1"; else echo "FAIL $1: got '$2', expected '$3'"; fail=1; fi
}

display=
for n in $(seq 91 140); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb :$display -screen 0 1400x1100x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
export DISPLAY=:$display KEEP_DISPLAY=1

# run_in <desktop> <size> <program> [args]: a program inside that virtual desktop
# Each is bounded, so a desktop that never comes up fails the check instead of
# hanging the test.
run_in() { local desk=$1 size=$2; shift 2; timeout "${RUN_LIMIT:-60}" "$wine_run" explorer "/desktop=$desk,$size" "$@"; }
geometry() { run_in "$1" "$2" "$(winepath -w "$probe" 2>/dev/null || echo "$probe")" geometry 2>/dev/null | tr -d '\r'; }

desk_base=wt$$
for size in 1024x768 1280x1024; do
  desk=${desk_base}_$size
  mkdir -p "$work/$size"
  TEMP="$work/$size" RUN_LIMIT=280 run_in "$desk" "$size" "$setup" >/dev/null 2>&1 &
  pids+=($!)
  read -r left top width height sw sh style ex <<<"$(geometry "$desk" "$size")"
  check "$size: screen size" "${sw}x${sh}" "$size"
  check "$size: window size" "${width}x${height}" "600x400"
  check "$size: centred" "$left,$top" "$(( (${size%x*} - 600) / 2 )),$(( (${size#*x} - 400) / 2 ))"
  check "$size: no caption, border or frame" "$(( 0x$style & 0x00CF0000 ))" "0"
  # Each desktop is an X window at the screen's origin: close all but the
  # last, so the drags below land on the window they measure.
  [ "$size" == 1280x1024 ] || run_in "$desk" "$size" "$(winepath -w "$probe" 2>/dev/null || echo "$probe")" close >/dev/null 2>&1
done

# Drags inside the 1280 x 1024 desktop, whose origin is the X screen's origin.
desk=${desk_base}_1280x1024 size=1280x1024
drag() {  # drag <x> <y> in window coordinates, by (+40, +25)
  read -r left top _ <<<"$(geometry "$desk" "$size")"
  local x=$((left + $1)) y=$((top + $2))
  xdotool mousemove $x $y sleep 0.2 mousedown 1 sleep 0.2 mousemove $((x + 20)) $((y + 10)) sleep 0.2 \
          mousemove $((x + 40)) $((y + 25)) sleep 0.2 mouseup 1 sleep 0.4
  read -r new_left new_top _ <<<"$(geometry "$desk" "$size")"
  echo "$((new_left - left)),$((new_top - top))"
}
check "drag on the background picture moves" "$(drag 20 200)" "40,25"
check "drag on a Label (page 0 text) moves" "$(drag $((48 + 16 + 200)) $((108 + 18 + 60)))" "40,25"
check "drag on a Button (Next) does not move" "$(drag $((376 + 40)) $((316 + 16)))" "0,0"
# A click on Next shows page 1 with the licence edit box.
read -r left top _ <<<"$(geometry "$desk" "$size")"
xdotool mousemove $((left + 376 + 40)) $((top + 316 + 16)) sleep 0.2 click 1 sleep 0.4
check "drag on an EditBox (licence) does not move" "$(drag $((48 + 19 + 200)) $((108 + 19 + 80)))" "0,0"

run_in "$desk" "$size" "$(winepath -w "$probe" 2>/dev/null || echo "$probe")" close >/dev/null 2>&1
for p in "${pids[@]}"; do
  for _ in $(seq 300); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
done
exit $fail
