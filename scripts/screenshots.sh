#!/usr/bin/env bash
# Shows wizard pages on a private Xvfb display and saves each as
# docs/screenshots/page<N>.png (the 600 x 400 window only, at 96 dpi).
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
# With SHOT_DPI set (120, 144, 192: Windows' 125, 150, 200 %) the build's Wine
# prefix runs at that scaling for the shots (its HKCU\Control Panel\Desktop
# LogPixels, put back afterwards), the screen and the window are that much
# larger, and a shot is saved as page<N>-<dpi>dpi.png. SHOT_DIR saves the
# shots elsewhere than docs/screenshots (to compare two builds).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
exe=$build/bin/OrvanePelmoraSetup.exe
out=${SHOT_DIR:-$src/docs/screenshots}
suffix=""
case "${WINE_LOCALE:-zh_CN.UTF-8}" in
  zh_CN.UTF-8) ;;
  *) suffix="-${WINE_LOCALE%%.*}" ;;
esac
dpi=${SHOT_DPI:-96}
[ "$dpi" = 96 ] || suffix="$suffix-${dpi}dpi"
scaled() { echo $(( ($1 * dpi + 48) / 96 )); }  # a length of the 96-dpi layout at $dpi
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
screen_w=$(scaled 800) screen_h=$(scaled 600) win_w=$(scaled 600) win_h=$(scaled 400)
Xvfb :$display -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
temp=$(mktemp -d)
setup_pid=
desktop_key='HKCU\Control Panel\Desktop'
old_dpi=
if [ "$dpi" != 96 ]; then
  old_dpi=$("$build/wine-run" reg query "$desktop_key" /v LogPixels 2>/dev/null | tr -d '\r' |
            awk '$1 == "LogPixels" { print $3 }') || true
  "$build/wine-run" reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
cleanup() {
  [ -n "$setup_pid" ] && kill "$setup_pid" 2>/dev/null || true
  if [ "$dpi" != 96 ]; then
    if [ -n "$old_dpi" ]; then
      "$build/wine-run" reg add "$desktop_key" /v LogPixels /t REG_DWORD /d $((old_dpi)) /f >/dev/null 2>&1 || true
    else
      "$build/wine-run" reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1 || true
    fi
  fi
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$temp"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
export DISPLAY=:$display KEEP_DISPLAY=1

# The window is centred on the screen: its left-top corner is here.
left=$(( (screen_w - win_w) / 2 )) top=$(( (screen_h - win_h) / 2 ))

start_setup() {  # start_setup <N>: a fresh wizard on page 0 for a shot of page N
  if [ "$1" -le 4 ]; then
    TEMP="$temp" "$build/wine-run" explorer "/desktop=shots$$_$1,${screen_w}x${screen_h}" "$exe" >/dev/null 2>&1 &
  else
    # Installing inside a virtual desktop takes Wine minutes (every list line
    # repaints slowly there); straight on the screen the window sits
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

setups_running() {  # the setups running in this build's Wine prefix
  local pid
  for pid in $(pgrep -f OrvanePelmoraSetup || true); do
    grep -qxz "WINEPREFIX=$build/wineprefix" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
  done
  return 0
}

click_at() {  # click_at <x> <y> in window coordinates
  xdotool mousemove $((left + $(scaled $1))) $((top + $(scaled $2))) click 1 mousemove $((screen_w - 10)) $((screen_h - 10))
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
  import -window root -crop ${win_w}x${win_h}+$left+$top +repage "$out/page$page$suffix.png"
  echo "saved $out/page$page$suffix.png"
  kill "$setup_pid" 2>/dev/null || true
  wait "$setup_pid" 2>/dev/null || true
  setup_pid=
  # The setup inside a desktop outlives the wrapper started for it; the next
  # one would meet its one-at-a-time claim ("already running").
  for pid in $(setups_running); do kill "$pid" 2>/dev/null || true; done
  for _ in $(seq 100); do [ -n "$(setups_running)" ] || break; sleep 0.1; done
done
