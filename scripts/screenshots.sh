#!/usr/bin/env bash
# Shows wizard pages on a private Xvfb display and saves each as
# docs/screenshots/page<N>.png (the 600 x 400 window only).
#   scripts/screenshots.sh [page ...]      default: page 0
#   scripts/screenshots.sh all             pages 0 to 7
# The setup must be built (BUILD_DIR, default build/). Pages 0 to 4 are reached
# by pressing Next from page 0 (the folder pages show their defaults). Pages 5
# to 7 need a real installation: page_driver fills in folders under
# $build/screenshot-install, ticks no shortcut, and waits for the copying and
# the registration to finish (page 6 registers the demo components in the
# build's Wine prefix); the Finish button is never pressed.
# With WINE_LOCALE set (en_US.UTF-8: Wine's code page 1252; hi_IN.UTF-8:
# 65001) the setup runs under that locale and a shot is saved as
# page<N>-<locale>.png, e.g. docs/screenshots/page0-en_US.png.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
exe=$build/bin/OrvanePelmoraSetup.exe
out=$src/docs/screenshots
suffix=""
case "${WINE_LOCALE:-zh_CN.UTF-8}" in
  zh_CN.UTF-8) ;;
  *) suffix="-${WINE_LOCALE%%.*}" ;;
esac
[ -x "$build/wine-run" ] && [ -f "$exe" ] || { echo "build first: BUILD_DIR=$build ./scripts/build.sh" >&2; exit 1; }
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(0)
[ "${pages[*]}" != all ] || pages=(0 1 2 3 4 5 6 7)
driver=$build/tests/navigation/page_driver.exe
install_root=$build/screenshot-install
mkdir -p "$out"

display=
for n in $(seq 141 190); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb :$display -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
temp=$(mktemp -d)
setup_pid=
cleanup() {
  [ -n "$setup_pid" ] && kill "$setup_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$temp"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
export DISPLAY=:$display KEEP_DISPLAY=1

# The window is centred on the 800 x 600 screen: its left-top corner is here.
left=100 top=100

start_setup() {  # start_setup <N>: a fresh wizard on page 0 for a shot of page N
  if [ "$1" -le 4 ]; then
    TEMP="$temp" "$build/wine-run" explorer "/desktop=shots$$_$1,800x600" "$exe" >/dev/null 2>&1 &
  else
    # Installing inside a virtual desktop takes Wine minutes (every list line
    # repaints slowly there); straight on the 800 x 600 screen the window sits
    # at the same place and the installation takes seconds.
    TEMP="$temp" "$build/wine-run" "$exe" >/dev/null 2>&1 &
  fi
  setup_pid=$!
  for _ in $(seq 200); do
    xdotool search --name '^OrvanePelmora' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1.5  # let it paint
}

click_at() {  # click_at <x> <y> in window coordinates
  xdotool mousemove $((left + $1)) $((top + $2)) click 1 mousemove 790 590
  sleep 0.5
}

goto_page() {  # goto_page <N>: from page 0
  local i
  if [ "$1" -le 4 ]; then
    for ((i = 0; i < $1; i++)); do click_at $((376 + 40)) $((316 + 16)); done  # Next
    return
  fi
  [ -f "$driver" ] || { echo "page_driver.exe missing: build the tests" >&2; exit 1; }
  rm -rf "$install_root" && mkdir -p "$install_root"
  local win_root="Z:${install_root//\//\\}"
  "$build/wine-run" "$driver" "$1" "$win_root\\Pelmora\\" "$win_root\\MySQL\\" </dev/null | tr -d '\r'
  sleep 1.5  # let it paint
}

for page in "${pages[@]}"; do
  start_setup "$page"
  goto_page "$page"
  import -window root -crop 600x400+$left+$top +repage "$out/page$page$suffix.png"
  echo "saved $out/page$page$suffix.png"
  kill "$setup_pid" 2>/dev/null || true
  wait "$setup_pid" 2>/dev/null || true
  setup_pid=
done
