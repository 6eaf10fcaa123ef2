#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a running wizard: installs what
# is missing, builds, and starts the setup under the build tree's Wine prefix.
# With an X display the wizard opens there; without one it runs under Xvfb and
# a screenshot of it is saved and its path printed.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
"$src/scripts/setup.sh"
BUILD_DIR=$build "$src/scripts/build.sh"
exe="$build/bin/OrvanePelmoraSetup.exe"
"$build/wine-prefix" start

if [ -n "${DISPLAY:-}" ]; then
  KEEP_DISPLAY=1 "$build/wine-run" "$exe"
  exit 0
fi

# No display: a virtual one, long enough to see the first page and photograph it.
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
setup=
trap 'kill $setup $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display KEEP_DISPLAY=1 "$build/wine-run" "$exe" &
setup=$!
shot="$build/screenshots/wizard.png"
mkdir -p "$(dirname "$shot")"
for _ in $(seq 1 60); do
  if DISPLAY=$display xdotool search --onlyvisible --name 'OrvanePelmora' >/dev/null 2>&1; then break; fi
  sleep 0.5
done
sleep 2
DISPLAY=$display import -window root "$shot"
echo "The wizard is running under Xvfb on $display; its screenshot: $shot"
echo "Press Ctrl+C to end it."
wait $setup || true
