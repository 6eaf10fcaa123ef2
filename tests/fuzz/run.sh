#!/usr/bin/env bash
# Fuzzes one of the four native targets with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang and libclang-rt-14-dev from Debian), UBSan
# not recovering, so any undefined behaviour stops the run:
#   tests/fuzz/run.sh TARGET [SECONDS] [RUNS]
# TARGET: formats (the ZIP and table readers), extract (the whole extraction
# over an in-memory file system), table (the table engine's operations over
# in-memory files) or float_text (the number text against the host's
# printf). Starts from the kept corpus (tests/fuzz/corpus/TARGET) in a work
# folder; a crash leaves its input there. Not part of the test run,
# which replays the kept corpus (see CMakeLists.txt).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:?usage: run.sh formats|extract|table|float_text [SECONDS] [RUNS]}
seconds=${2:-60}
runs=${3:--1}
case $target in
  formats) sources=(tests/fuzz/fuzz_formats.cpp platform/zip_format.cpp platform/text.cpp platform/float_text.cpp
                    uninstall_log/table_format.cpp install/pe_image_end.cpp install/payload_overlay.cpp) ;;
  extract) sources=(tests/fuzz/fuzz_extract.cpp platform/zip_unpack.cpp platform/zip_format.cpp platform/text.cpp
                    platform/float_text.cpp) ;;
  table) sources=(tests/fuzz/fuzz_table.cpp tests/fuzz/memory_table_file.cpp uninstall_log/table_engine.cpp
                  uninstall_log/table_format.cpp platform/float_text.cpp) ;;
  float_text) sources=(tests/fuzz/fuzz_float_text.cpp platform/float_text.cpp) ;;
  *) echo "run.sh: unknown target '$target'" >&2; exit 2 ;;
esac
work=$(mktemp -d "/tmp/fuzz_$target.XXXXXX")
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$src" \
  "${sources[@]/#/$src/}" -lz -o "$work/fuzz_$target"
mkdir -p "$work/corpus"
cp "$src/tests/fuzz/corpus/$target/"* "$work/corpus/"
cd "$work"
"./fuzz_$target" -max_total_time="$seconds" -runs="$runs" -max_len=4096 -artifact_prefix="$work/" corpus
echo "work folder: $work"
