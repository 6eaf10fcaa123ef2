#!/usr/bin/env bash
# install_run.sh BUILD SETUP WORK SHOTS VERSION [PREVIOUS_SETUP]
# The release kit's real installation: in a fresh Wine prefix (WORK/prefix,
# zh_CN locale, on a private Xvfb display) the setup is installed through the
# wizard, page by page, with a screenshot of each page saved as
# SHOTS/page<N>.png; checked; uninstalled; checked again; then installed
# silently, checked, uninstalled and checked. Each check is added to
# WORK/checks.tsv as it is made, the timings and exit codes to WORK/facts.tsv
# (both "name<TAB>..."). Every Wine program runs with a time limit of
# $RELEASE_WINE_TIMEOUT seconds (default 900): one that is still running then
# is ended and fails its check. A check program that stops early leaves a
# failed row naming its exit code; the kit names the checks that did not run.
# With PREVIOUS_SETUP, an upgrade is checked after that, through the wizard
# and silently: the previous release installed silently, a database file
# changed as a shop would, the new setup run over it, the result checked (the
# new files, the shop's file kept, the previous release's dropped files gone,
# the new version), and the uninstaller leaving nothing but the shop's file.
set -uo pipefail
build=$1 setup=$2 work=$3 shots=$4 version=$5 previous=${6:-}
kit=$(cd "$(dirname "$0")" && pwd)
checks=$work/checks.tsv facts=$work/facts.tsv
limit=${RELEASE_WINE_TIMEOUT:-900}
check() {
  [ "${RELEASE_TEST_CRASH_AT:-}" != "$1" ] || { echo "crashing before '$1' (RELEASE_TEST_CRASH_AT)" >&2; exit 70; }
  printf '%s\t%s\t%s\n' "$1" "$2" "$(printf '%s' "$3" | tr '\t\n' '  ')" >>"$checks"; echo "[$2] $1: $3"
}
fact() { printf '%s\t%s\n' "$1" "$2" >>"$facts"; }

export WINEPREFIX=$work/prefix HOME=$work/home LOCPATH=$build/locale
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME" "$shots" "$work/signals" "$work/logs"
program_folder='C:\Program Files\PelmoraSystem\'
database_folder='C:\Program Files\PelmoraSystem\mysql\'
z() { echo "Z:${1//\//\\}"; }
# Windows programs run in the zh_CN locale (ANSI code page 936), generated
# under the build tree; the shell itself keeps its own.
# Each with the time limit: timeout's 124 (or 137 after its KILL) means it was ended.
wine() { LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 timeout -k 10 "$limit" wine "$@"; }
wineboot() { LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 timeout -k 10 "$limit" wineboot "$@"; }
ended() {  # ended <name> <exit code>: how a Wine program ended, in words
  case $2 in
    124|137) echo "$1 did not end within $limit s and was ended" ;;
    *) echo "$1 ended with $2" ;;
  esac
}
# run_checks <failed-row name> <command...>: a check program's rows go into the
# table as it prints them; when it stops early, a failed row says so.
run_checks() {
  local name=$1; shift
  "$@" >>"$checks" 2>>"$work/logs/check_install.log"
  local rc=$?
  [ $rc = 0 ] || check "$name" fail "check_install.py ended with $rc: $(tail -n 1 "$work/logs/check_install.log")"
}

display=
for n in $(seq 151 250); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=$n; break; fi
done
[ -n "$display" ] || { check "install: X display" fail "no free X display"; exit 1; }
Xvfb :$display -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
setup_pid= driver_pid=
cleanup() {
  for p in $driver_pid $setup_pid; do kill "$p" 2>/dev/null || true; done
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  [ "${RELEASE_KEEP_PREFIX:-0}" = 1 ] || rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
export DISPLAY=:$display

# Every Windows process of the prefix has ended (the uninstaller's copy, msiexec).
settle() { timeout 300 wineserver -w >/dev/null 2>&1 || true; }

echo "making a fresh prefix in $WINEPREFIX"
wineboot -i </dev/null >/dev/null 2>&1
boot_rc=$?
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d 'x11,null' /f </dev/null >/dev/null 2>&1
reg_rc=$?
settle
if [ $boot_rc != 0 ] || [ $reg_rc != 0 ] || [ ! -d "$WINEPREFIX/drive_c" ]; then
  check "install: fresh Wine prefix" fail "$(ended wineboot $boot_rc), $(ended "reg add" $reg_rc)"; exit 1
fi
python3 "$kit/check_install.py" snapshot "$WINEPREFIX" "$work/before.json" 2>>"$work/logs/check_install.log" ||
  { check "install: fresh Wine prefix" fail "the snapshot of the fresh prefix failed"; exit 1; }
check "install: fresh Wine prefix" pass "made by wineboot in $WINEPREFIX (zh_CN locale, display :$display)"

dump_log() {  # dump_log <file>: uninstall.log as table_dump prints it
  wine "$build/uninstall_log/tools/table_dump.exe" "${program_folder}uninstall.log" >"$1" 2>>"$work/logs/table_dump.log"
  local rc=$?
  [ $rc = 0 ] || echo "$(ended table_dump.exe $rc)" >>"$work/logs/table_dump.log"
}
check_installed() {  # check_installed <tag>
  dump_log "$work/uninstall-log-$1.txt"
  run_checks "$1: checking the installation" python3 "$kit/check_install.py" installed "$1" "$WINEPREFIX" \
    "$work/payloads/program.zip" "$work/payloads/database.zip" "$work/payloads/driver.msi" "$version" \
    "$program_folder" "$database_folder" "$work/uninstall-log-$1.txt"
}
uninstall() {  # uninstall <tag>
  local unix_uninstaller
  unix_uninstaller="$WINEPREFIX/drive_c/Program Files/PelmoraSystem/Orvane_Uninstall.exe"
  if [ ! -f "$unix_uninstaller" ]; then
    check "$1: uninstall" fail "no Orvane_Uninstall.exe in the program folder"
    return
  fi
  wine "${program_folder}Orvane_Uninstall.exe" /S "/LOG=$(z "$work/logs/uninstall-$1.log")" </dev/null >/dev/null 2>&1
  local rc=$?
  settle  # its temporary copy does the work and writes the last lines
  if [ $rc = 0 ]; then check "$1: uninstall" pass "Orvane_Uninstall.exe /S ended with 0"
  else check "$1: uninstall" fail "$(ended "Orvane_Uninstall.exe /S" $rc) (log: logs/uninstall-$1.log)"; fi
  run_checks "$1: checking the removal" python3 "$kit/check_install.py" removed "$1" "$WINEPREFIX" \
    "$work/before.json" "$work/payloads/driver.msi"
}
step_us() {  # step_us <times file> <step>: the step's microseconds
  awk -v s="$2" '$1 == s { print $2; exit }' "$1" 2>/dev/null | tr -d '\r'
}

# walk_wizard <shots folder, or - for none>: the setup through its eight
# pages by the page driver; sets shots_taken, driver_rc and setup_rc.
walk_wizard() {
  rm -f "$work/steps-wizard.txt" "$work/signals"/shot*
  [ "$1" != - ] || touch "$work/signals"/shot{0,1,2,3,4,5,6,7}
  : >"$work/page_driver.out"
  SETUP_STEP_TIMES=$(z "$work/steps-wizard.txt") wine "$setup" </dev/null >/dev/null 2>&1 &
  setup_pid=$!
  wine "$build/tests/navigation/page_driver.exe" walk "$program_folder" "$database_folder" "$(z "$work/signals")" \
    </dev/null >"$work/page_driver.out" 2>&1 &
  driver_pid=$!
  shots_taken=0
  for page in 0 1 2 3 4 5 6 7; do
    while ! tr -d '\r' <"$work/page_driver.out" | grep -qx "page $page"; do
      kill -0 "$driver_pid" 2>/dev/null || break 2
      sleep 0.2
    done
    if [ "$1" != - ]; then
      sleep 1.5  # let the page paint before it is photographed
      import -window root -crop 600x400+100+100 +repage "$1/page$page.png" && shots_taken=$((shots_taken + 1))
      touch "$work/signals/shot$page"
    else
      shots_taken=$((shots_taken + 1))
    fi
  done
  wait "$driver_pid"; driver_rc=$?
  driver_pid=
  wait "$setup_pid"; setup_rc=$?
  setup_pid=
  settle
  tr -d '\r' <"$work/page_driver.out" >"$work/logs/page_driver.log"
}

# ---- Through the wizard, page by page
echo "the wizard on :$display"
walk_wizard "$shots"
if [ $shots_taken = 8 ] && [ $driver_rc = 0 ] && [ $setup_rc = 0 ]; then
  check "wizard: eight pages" pass "8 screenshots; Finish pressed; the setup ended with 0"
else
  check "wizard: eight pages" fail "$shots_taken of 8 screenshots; $(ended "the page driver" $driver_rc) ($(tail -n1 "$work/logs/page_driver.log")), $(ended "the setup" $setup_rc)"
fi
page5=$(sed -n 's/^page5_ms //p' "$work/logs/page_driver.log")
fact page5_ms "${page5:-}"
main=$(step_us "$work/steps-wizard.txt" main) painted=$(step_us "$work/steps-wizard.txt" painted)
c0=$(step_us "$work/steps-wizard.txt" check_begin) c1=$(step_us "$work/steps-wizard.txt" check_end)
[ -n "$main" ] && [ -n "$painted" ] && fact first_window_ms "$(( (painted - main) / 1000 ))"
[ -n "$c0" ] && [ -n "$c1" ] && fact startup_check_ms "$(( (c1 - c0) / 1000 ))"
if [ -n "$c1" ] && [ -n "$(step_us "$work/steps-wizard.txt" toolkit)" ]; then
  check "start-up check of the signed setup" pass "the wizard passed its payload check in $(( (c1 - c0) / 1000 )) ms and went on to its window"
else
  check "start-up check of the signed setup" fail "the wizard did not get past its payload check (step times: $(tr '\n' ' ' <"$work/steps-wizard.txt" 2>/dev/null))"
fi
check_installed wizard
uninstall wizard

# ---- Silently
echo "the silent installation"
wine "$setup" /S "/LOG=$(z "$work/logs/silent-setup.log")" </dev/null >/dev/null 2>&1
silent_rc=$?
settle
fact silent_exit_code "$silent_rc"
if [ $silent_rc = 0 ]; then check "silent: /S" pass "OrvanePelmoraSetup.exe /S ended with 0"
else check "silent: /S" fail "$(ended "OrvanePelmoraSetup.exe /S" $silent_rc) (log: logs/silent-setup.log)"; fi
check_installed silent
uninstall silent

# ---- An upgrade over the previous release
upgrade() {  # upgrade <wizard|silent>
  local tag="upgrade $1" rc
  echo "$tag"
  rm -rf "$WINEPREFIX/drive_c/Program Files/PelmoraSystem"  # what an earlier uninstaller left (the shop's file)
  wine "$previous" /S "/LOG=$(z "$work/logs/previous-$1.log")" </dev/null >/dev/null 2>&1
  rc=$?
  settle
  if [ $rc != 0 ]; then
    check "$tag: previous release" fail "$(ended "the previous setup /S" $rc) (log: logs/previous-$1.log)"; return
  fi
  dump_log "$work/uninstall-log-previous-$1.txt"
  check "$tag: previous release" pass "installed silently ($(grep -c . "$work/uninstall-log-previous-$1.txt") lines of uninstall.log)"
  python3 "$kit/check_install.py" shop-change "$WINEPREFIX" "$work/payloads/database.zip" "$database_folder" \
    "$work/shop-$1.json" 2>>"$work/logs/check_install.log" ||
    { check "$tag: the new setup" fail "a database file could not be changed as a shop would"; return; }
  if [ $1 = wizard ]; then
    walk_wizard -
    rc=$setup_rc
    [ $driver_rc = 0 ] || rc="$rc; $(ended "the page driver" $driver_rc) ($(tail -n1 "$work/logs/page_driver.log"))"
  else
    wine "$setup" /S "/LOG=$(z "$work/logs/upgrade-silent.log")" </dev/null >/dev/null 2>&1
    rc=$?
    settle
  fi
  if [ "$rc" = 0 ]; then check "$tag: the new setup" pass "$([ $1 = wizard ] && echo "eight pages, Finish" || echo "/S"): ended with 0"
  else check "$tag: the new setup" fail "ended with $rc"; fi
  run_checks "$tag: checking the upgrade" python3 "$kit/check_install.py" upgraded "$tag" "$WINEPREFIX" \
    "$work/payloads/program.zip" "$work/payloads/database.zip" "$version" "$program_folder" "$database_folder" \
    "$work/uninstall-log-previous-$1.txt" "$work/shop-$1.json"
  wine "${program_folder}Orvane_Uninstall.exe" /S "/LOG=$(z "$work/logs/uninstall-$1-upgrade.log")" </dev/null >/dev/null 2>&1
  rc=$?
  settle
  if [ $rc = 0 ]; then check "$tag: uninstall" pass "Orvane_Uninstall.exe /S ended with 0"
  else check "$tag: uninstall" fail "$(ended "Orvane_Uninstall.exe /S" $rc) (log: logs/uninstall-$1-upgrade.log)"; fi
  run_checks "$tag: checking the removal" python3 "$kit/check_install.py" removed "$tag" "$WINEPREFIX" \
    "$work/before.json" "$work/payloads/driver.msi" "$work/shop-$1.json"
}
if [ -n "$previous" ]; then
  upgrade wizard
  upgrade silent
fi
exit 0
