#!/usr/bin/env bash
# Fuzzes the pure format code natively with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang and libclang-rt-14-dev from Debian):
#   tests/fuzz/run.sh [SECONDS] [BUILD_DIR]
# Seeds: the built demo program archive (whole, head and tail) when BUILD_DIR
# holds it. Not part of the test run; a crash leaves its input in the work
# folder printed at the end.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${2:-$src/build}
work=$(mktemp -d /tmp/fuzz_formats.XXXXXX)
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$src" \
  "$src/tests/fuzz/fuzz_formats.cpp" "$src/platform/zip_format.cpp" "$src/platform/text.cpp" \
  "$src/uninstall_log/table_format.cpp" -o "$work/fuzz_formats"
mkdir -p "$work/corpus"
zip=$build/payloads/demo/program.zip
if [ -f "$zip" ]; then
  cp "$zip" "$work/corpus/"
  head -c 2000 "$zip" >"$work/corpus/head.bin"
  tail -c 30000 "$zip" >"$work/corpus/tail.bin"
fi
cd "$work"
./fuzz_formats -max_total_time="$seconds" -max_len=65536 corpus
echo "work folder: $work"
