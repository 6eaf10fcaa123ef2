#!/usr/bin/env bash
# Large-payload benchmark: a setup built from payloads of the size a real
# database server and a large application make, by the build's own steps.
# The set is generated here, on the machine, and removed at the end:
#   program archive   the build's program archive plus one file of PROGRAM_MB
#                     megabytes of random bytes (incompressible, as images or
#                     runtimes already compressed are), zipped by Info-ZIP's
#                     zip at its default level;
#   database archive  the build's database archive plus DATABASE_MB megabytes
#                     of database-like files (bench/large/database_files.py:
#                     table files of 16 KB pages, a system tablespace and
#                     redo logs mostly zero), zipped the same way;
#   driver package    the build's.
# The setup is made from them as the default build makes it
# (payloads/CMakeLists.txt): payload_check on each, stored_zip on each
# archive, the build's own `zstd` command on each (its options as the build
# wrote them into bench/install/payload_paths.sh), payload_overlay onto the
# build's stub, one step after another, each under GNU time.
#
# Figures: each step's wall time and peak resident memory (the Wine process
# for the Windows tools), the build's total; the vendor's files, the carried
# frames and the setup's size; page 5 of that setup (install_bench.exe page5)
# against the system's unzip of the same two archives (rounds interleaved);
# the setup's most private memory during its run (committed bytes, sampled
# from its start) against the bound: the setup file's size + the largest
# frame's window + 8 MB. With BENCH_OLD=1 it first runs the whole-file
# stored_zip the tools replaced (tests/payloads/whole_file/) on the program
# archive. At the build's options `zstd` takes some ten minutes of a core per
# GB of database files (docs/benchmarks.md, "Large payloads"); with
# BENCH_DATABASE_LEVEL set (e.g. -3) the database frame is made at that level
# instead, with the same --long=27 window, which the report then says (page 5
# and the setup's memory depend on the window, not on the level). Nothing here
# asserts.
#
# Run after building, with some 7 × (PROGRAM_MB + DATABASE_MB) MB free where
# BUILD_DIR is:
#   bench/large/run.sh [BUILD_DIR] [ROUNDS] [PROGRAM_MB] [DATABASE_MB]
# ROUNDS defaults to 1, PROGRAM_MB to 300, DATABASE_MB to 1024. The set lives
# in BUILD_DIR/bench-large (removed at the end; kept with KEEP=1). With
# BENCH_RESULTS set, also appends "key value" lines to that file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
rounds=${2:-1}
program_mb=${3:-300}
database_mb=${4:-1024}
# shellcheck source=../lib.sh
. "$here/../lib.sh"
# shellcheck source=/dev/null
. "$build/bench/install/payload_paths.sh"
stored_zip=$build/install/stored_zip.exe
overlay=$build/install/payload_overlay.exe
checker=$build/payloads/check/payload_check.exe
bench=$build/bench/install/install_bench.exe
whole_stored_zip=$build/tests/payloads/whole_file_stored_zip.exe
for f in "$setup_stub" "$stored_zip" "$overlay" "$checker" "$bench" "$program_archive" "$database_archive" "$driver_package"; do
  [ -f "$f" ] || { echo "build first: $f is missing" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is missing: scripts/setup.sh installs it" >&2; exit 1; }
need_mb=$((7 * (program_mb + database_mb)))
free_mb=$(df -Pm "$build" | awk 'NR == 2 { print $4 }')
[ "$free_mb" -ge "$need_mb" ] || { echo "$free_mb MB free in $build, the run needs some $need_mb MB" >&2; exit 1; }

work=$build/bench-large
rm -rf "$work"
mkdir -p "$work"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
"$build/wine-prefix" start
w() { to_windows "$work/$1"; }
size() { stat -c %s "$1"; }

# timed NAME COMMAND... : runs the step under GNU time; keeps its wall time
# (s) and peak resident memory (KB) as NAME_s and NAME_kb; stops the run when
# the step fails.
declare -A step_s step_kb
steps=()
timed() {
  local name=$1
  shift
  if ! /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >"$work/step.log" 2>&1; then
    echo "step $name failed:" >&2
    cat "$work/step.log" >&2
    exit 1
  fi
  read -r step_s[$name] step_kb[$name] < <(tail -n 1 "$work/time.txt")
  steps+=("$name")
  echo "  step $name: ${step_s[$name]} s, peak ${step_kb[$name]} KB ($(date -u +%H:%M:%S))"
}

# The set.
echo "making the set: program archive + $program_mb MB random, database archive + $database_mb MB database-like files"
mkdir -p "$work/program" "$work/database"
(cd "$work/program" && LC_ALL=C unzip -q "$program_archive" && head -c "$((program_mb * 1048576))" /dev/urandom >reports.dat &&
  find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | LC_ALL=C zip -q -X -@ ../program.zip)
(cd "$work/database" && LC_ALL=C unzip -q "$database_archive" && python3 "$here/database_files.py" . "$database_mb" &&
  find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | LC_ALL=C zip -q -X -@ ../database.zip)
rm -rf "$work/program" "$work/database"
cp "$driver_package" "$work/driver.msi"
unpacked=$(($(unzip -Zt "$work/program.zip" | awk '{ print $3 }') + $(unzip -Zt "$work/database.zip" | awk '{ print $3 }')))
entries=$(($(unzip -Z1 "$work/program.zip" | wc -l) + $(unzip -Z1 "$work/database.zip" | wc -l)))

if [ -n "${BENCH_OLD:-}" ] && [ -f "$whole_stored_zip" ]; then
  if /usr/bin/time -f '%e %M' -o "$work/time.txt" "$build/wine-run" "$whole_stored_zip" "$(w program.zip)" "$(w old.zip)" \
    >"$work/old.log" 2>&1; then
    echo "the whole-file stored_zip rewrote the program archive: $(tail -n 1 "$work/time.txt") (s, peak KB)"
  else
    echo "the whole-file stored_zip failed on the program archive: $(tr -d '\r' <"$work/old.log" | grep -v '^$' | tail -n 2 | tr '\n' ' ')"
  fi
  rm -f "$work/old.zip" "$work/old.zip.part"
fi

# The build's steps, one after another.
[ -n "${zstd_command:-}" ] || { echo "the build names no zstd command: build with the zstd carriage" >&2; exit 1; }
read -r -a zstd_command <<<"$zstd_command"
timed check_program "$build/wine-run" "$checker" program "$(w program.zip)"
timed check_database "$build/wine-run" "$checker" database "$(w database.zip)"
timed check_driver "$build/wine-run" "$checker" driver "$(w driver.msi)"
timed stored_program "$build/wine-run" "$stored_zip" "$(w program.zip)" "$(w program.stored.zip)"
timed stored_database "$build/wine-run" "$stored_zip" "$(w database.zip)" "$(w database.stored.zip)"
timed zstd_program "${zstd_command[@]}" "$work/program.stored.zip" -o "$work/program.zst"
database_command=("${zstd_command[@]}")
[ -z "${BENCH_DATABASE_LEVEL:-}" ] || database_command=("${zstd_command[0]}" -q -f "$BENCH_DATABASE_LEVEL" --long=27 --check)
timed zstd_database "${database_command[@]}" "$work/database.stored.zip" -o "$work/database.zst"
timed zstd_driver "${zstd_command[@]}" "$work/driver.msi" -o "$work/driver.zst"
timed overlay "$build/wine-run" "$overlay" "$(w setup-large.exe)" "$(to_windows "$setup_stub")" zstd \
  "$(w program.zst)" "$(w program.stored.zip)" "$(w program.zip)" \
  "$(w database.zst)" "$(w database.stored.zip)" "$(w database.zip)" \
  "$(w driver.zst)" "$(w driver.msi)" "$(w driver.msi)"
total_s=0
for s in "${steps[@]}"; do total_s=$(awk -v a="$total_s" -v b="${step_s[$s]}" 'BEGIN { print a + b }'); done
setup=$(size "$work/setup-large.exe")
window=$(frame_window "$work/program.zst" "$work/database.zst" "$work/driver.zst")
rm -f "$work/program.stored.zip" "$work/database.stored.zip" "$work/program.zst" "$work/database.zst" "$work/driver.zst"

echo "== large set: $entries entries, $unpacked bytes unpacked"
echo "  vendor's files: program $(size "$work/program.zip")  database $(size "$work/database.zip")  driver $(size "$work/driver.msi") bytes"
echo "  setup: $setup bytes   largest frame window $window bytes${BENCH_DATABASE_LEVEL:+   (database frame at level $BENCH_DATABASE_LEVEL, not the build level)}"
echo "  compressor: ${zstd_command[*]}"
echo "  the build's steps (wall s, peak resident KB):"
for s in "${steps[@]}"; do printf '    %-16s %8s s %9s KB\n' "$s" "${step_s[$s]}" "${step_kb[$s]}"; done
echo "  build total (one step after another): $total_s s"

# Page 5 against unzip, rounds interleaved.
unzip_both() {
  mkdir -p "$work/unzip"
  unzip -q -o "$work/program.zip" -d "$work/unzip/app"
  unzip -q -o "$work/database.zip" -d "$work/unzip/db"
}
page5=() unzipped=() private=() peak=()
for r in $(seq 1 "$rounds"); do
  out=$(BENCH_SETUP_EXE="$(w setup-large.exe)" "$build/wine-run" "$bench" page5 "$(w "round$r")" | tr -d '\r')
  case "$out" in page5_ms*) ;; *) echo "page 5 round $r failed: $out" >&2; exit 1 ;; esac
  read -r _ ms _ _ _ _ _ _ _ _ _ pk _ <<<"$out"
  page5+=("$ms") peak+=("$pk") private+=("${out##* }")
  rm -rf "$work/round$r"
  t=$(elapsed_ms unzip_both) || { echo "unzip failed" >&2; exit 1; }
  unzipped+=("$t")
  rm -rf "$work/unzip"
done
p=$(median "${page5[@]}") u=$(median "${unzipped[@]}")
bound_kb=$(((setup + window) / 1024 + 8192))
private_kb=$(DIGITS=0 median "${private[@]}")
echo "  page 5: $(shown "${page5[@]}") ms   unzip of both archives $(shown "${unzipped[@]}") ms   ratio $(ratio "$p" "$u") (goal at most 1.5; $rounds round(s))"
echo "  the setup's most private memory $private_kb KB against setup + window + 8 MB = $bound_kb KB: ratio $(ratio "$private_kb" "$bound_kb")   peak working set $(DIGITS=0 median "${peak[@]}") KB"
if [ -n "${BENCH_RESULTS:-}" ]; then
  {
    echo "large_setup_bytes $setup"
    echo "large_build_s $total_s"
    for s in "${steps[@]}"; do echo "large_${s}_s ${step_s[$s]}"; echo "large_${s}_kb ${step_kb[$s]}"; done
    echo "large_page5_ms $p"
    echo "large_unzip_ms $u"
    echo "large_private_kb $private_kb"
    echo "large_bound_kb $bound_kb"
  } >>"$BENCH_RESULTS"
fi
