#!/usr/bin/env bash
# The wizard window on a real X display: centred at two screen sizes, and
# moved by a left-button drag on its background or on a Label but not by one
# on a button or an edit box. Starts its own Xvfb on a free display and runs
# the setup in a Wine virtual desktop of the wanted size, so it never meets
# the windowless desktop the other tests share.
#   x_display_test.sh <wine-run> <x_display_driver.exe>
#
# One process enters each desktop: the driver, which starts the setup inside
# it, measures, drags with the X pointer (xdotool, from outside: X input
# joins no desktop), closes it and writes its findings to
# a file. Nothing else joins a desktop while it exists (a second process
# starting explorer for the same new desktop races the first to manage it),
# and no pipe is handed to Wine, so a process that stays alive cannot block
# the test. Desktops come one after the other; every wait is a condition
# under the driver's deadline, and a result that is not exactly the expected
# text fails, a missing one included.
set -u
wine_run=$1 driver=$2
fail=0
check() {  # check <description> <actual> <expected>
  if [ "$2" == "$3" ]; then echo "ok   $1"; else echo "FAIL $1: got '$2', expected '$3'"; fail=1; fi
}

for tool in Xvfb xdotool xwininfo; do
  command -v $tool >/dev/null || { echo "FAIL $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

display=
for n in $(seq 91 140); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb :$display -screen 0 1400x1100x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
cleanup() {
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 200); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
[ -e /tmp/.X11-unix/X$display ] || { echo "Xvfb did not start on :$display"; exit 1; }
export DISPLAY=:$display KEEP_DISPLAY=1
driver_w=$(winepath -w "$driver" 2>/dev/null)

# The whole test ends within CTest's timeout (300 s): each desktop gets what
# is left of this budget. Its driver is told to end 30 s before that (its
# deadline covers every wait; Wine's start and the desktop's end take the
# rest), and a desktop still there at the end is killed and reported.
budget=270
# in_desktop <size> <out> [drags]: the driver alone in a new desktop of that
# size; returns when the desktop has ended.
in_desktop() {
  local size=$1 out=$2 left=$(( budget - SECONDS )) rc; shift 2
  if [ $left -le 40 ]; then
    echo "FAIL $size: only $left s of the test's $budget s left, too little to start a desktop"
    return 1
  fi
  timeout -k 5 $left "$wine_run" explorer "/desktop=xd$$_$size,$size" "$driver_w" "$(winepath -w "$out")" \
    $(( left - 30 )) "$@" </dev/null >/dev/null 2>&1
  rc=$?
  if [ $rc == 124 ] || [ $rc == 137 ]; then
    echo "FAIL $size: the desktop was still there after $left s (its driver's deadline: $(( left - 30 )) s); killed"
    return 1
  fi
  return 0
}
# value <out> <name>: the value of one line; "missing" when there is none.
value() {
  local v
  v=$(awk -v n="$2" '$1 == n { print $2; found = 1; exit } END { if (!found) print "missing" }' "$1" 2>/dev/null)
  echo "${v:-missing}"
}

for size in 1024x768 1280x1024; do
  out=$work/$size.txt
  : >"$out"
  if [ "$size" == 1280x1024 ]; then in_desktop "$size" "$out" drags; else in_desktop "$size" "$out"; fi || fail=1
  gave_up=$(awk '$1 == "gave_up" { print $2 }' "$out")
  [ -z "$gave_up" ] || { echo "FAIL $size: the driver's deadline passed while it waited for $gave_up"; fail=1; }
  # Only the lines the driver may write, each once.
  unexpected=$(awk '$1 != "gave_up" && (!/^(started|window|screen|size|position|frame|drag_background|drag_label|drag_button_then_background|page1|drag_edit_then_background|exit|end) [^ ]+$/ || seen[$1]++)' "$out")
  check "$size: driver output well formed" "$unexpected" ""
  check "$size: driver ran to its end" "$(value "$out" end)" "yes"
  check "$size: screen size" "$(value "$out" screen)" "$size"
  check "$size: window size" "$(value "$out" size)" "600x400"
  check "$size: centred" "$(value "$out" position)" "$(( (${size%x*} - 600) / 2 )),$(( (${size#*x} - 400) / 2 ))"
  check "$size: no caption, border or frame" "$(value "$out" frame)" "0"
  check "$size: the setup ended when closed, with code 0" "$(value "$out" exit)" "0"
done

out=$work/1280x1024.txt
check "drag on the background picture moves" "$(value "$out" drag_background)" "40,25"
check "drag on a Label (page 0 text) moves" "$(value "$out" drag_label)" "40,25"
check "drag on a Button (Next) does not move" "$(value "$out" drag_button_then_background)" "40,25"
check "a click on Next shows page 1" "$(value "$out" page1)" "yes"
check "drag on an EditBox (licence) does not move" "$(value "$out" drag_edit_then_background)" "40,25"
[ $fail == 0 ] || { echo "driver output:"; cat "$work"/*.txt; }
exit $fail
