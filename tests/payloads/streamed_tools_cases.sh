#!/bin/sh
# streamed_tools_cases.sh WINE_RUN STORED_ZIP WHOLE_STORED_ZIP OVERLAY WHOLE_OVERLAY PAYLOAD_CHECK STUB WORK
# The build's tools streaming their files through bounded buffers
# (install/tools/, payloads/check/), against the whole-file versions they
# replaced (tests/payloads/whole_file/, the oracle):
#   same bytes  with buffers of 4093 bytes (SETUP_TOOL_BUFFER_BYTES, so every
#               archive here spans hundreds of pieces and no piece is aligned)
#               and with the default 1 MiB, stored_zip writes what the oracle
#               writes, byte for byte, for archives with stored, deflated and
#               empty entries, entries inflating to far more than a buffer,
#               data descriptors, an archive comment and damaged data (copied
#               as it is); payload_overlay writes the oracle's setup for both
#               carriages;
#   the limits  payload_overlay refuses, naming the payloads and writing
#               nothing, payloads that together pass 4 GiB and a file of
#               4 GiB or more; payload_check refuses an archive above 2 GB,
#               naming it (sparse files: no disk taken, and the tools read no
#               byte of them).
set -eu
wine_run=$1 stored_zip=$2 whole_stored_zip=$3 overlay=$4 whole_overlay=$5 checker=$6 stub=$7 work=$8
rm -rf "$work"
mkdir -p "$work/src/sub"
status=0
fail() { echo "FAIL $1: $2"; status=1; }
win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

# The archives: a file of random bytes (zip stores it), text and zeros that
# deflate to a small share of their size, an empty file, a folder.
cd "$work/src"
head -c 300000 /dev/urandom > random.bin
seq 1 90000 | sed 's/^/row /' > text.txt
head -c 900000 /dev/zero > sub/zeros.bin
: > empty.txt
echo "the archive's comment" > ../comment.txt
zip -q -r ../plain.zip .
zip -q -r -z ../commented.zip . < ../comment.txt
zip -q -r - . | cat > ../streamed.zip    # through a pipe: data descriptors
cd ..
cp plain.zip damaged.zip                 # a byte in the middle flipped: entry data
printf '\377' | dd of=damaged.zip bs=1 seek=$(($(wc -c < plain.zip) / 2)) conv=notrunc 2>/dev/null
cp "$stub" stub.exe
head -c 70000 /dev/urandom > driver.msi

for buffer in 4093 ""; do
  export SETUP_TOOL_BUFFER_BYTES=$buffer
  label=${buffer:-default}
  for case in plain commented streamed damaged; do
    "$wine_run" "$stored_zip" "$(win "$work/$case.zip")" "$(win "$work/$case.new.zip")" 2>/dev/null ||
      { fail "$case/$label" "stored_zip failed"; continue; }
    "$wine_run" "$whole_stored_zip" "$(win "$work/$case.zip")" "$(win "$work/$case.old.zip")" 2>/dev/null ||
      { fail "$case/$label" "the oracle failed"; continue; }
    cmp -s "$work/$case.new.zip" "$work/$case.old.zip" || fail "$case/$label" "stored_zip's output differs from the oracle's"
  done
  cmp -s damaged.zip damaged.new.zip || fail "damaged/$label" "not carried as it is"
  zstd -q -f --ultra -22 --long=27 --check plain.new.zip -o plain.zst
  zstd -q -f --ultra -22 --long=27 --check streamed.new.zip -o streamed.zst
  zstd -q -f --ultra -22 --long=27 --check driver.msi -o driver.zst
  for tool in new old; do
    t=$overlay
    [ $tool = old ] && t=$whole_overlay
    "$wine_run" "$t" "$(win "$work/as-is.$tool.exe")" "$(win "$work/stub.exe")" as-is \
      "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" \
      "$(win "$work/streamed.zip")" "$(win "$work/streamed.zip")" "$(win "$work/streamed.zip")" \
      "$(win "$work/driver.msi")" "$(win "$work/driver.msi")" "$(win "$work/driver.msi")" || fail "as-is/$label" "$tool overlay failed"
    "$wine_run" "$t" "$(win "$work/zstd.$tool.exe")" "$(win "$work/stub.exe")" zstd \
      "$(win "$work/plain.zst")" "$(win "$work/plain.new.zip")" "$(win "$work/plain.zip")" \
      "$(win "$work/streamed.zst")" "$(win "$work/streamed.new.zip")" "$(win "$work/streamed.zip")" \
      "$(win "$work/driver.zst")" "$(win "$work/driver.msi")" "$(win "$work/driver.msi")" || fail "zstd/$label" "$tool overlay failed"
  done
  for carriage in as-is zstd; do
    cmp -s "$work/$carriage.new.exe" "$work/$carriage.old.exe" || fail "$carriage/$label" "payload_overlay's output differs from the oracle's"
  done
  # In place, as carry_payloads_in_place appends: OUT is STUB.
  cp stub.exe in-place.exe
  "$wine_run" "$overlay" "$(win "$work/in-place.exe")" "$(win "$work/in-place.exe")" as-is \
    "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" \
    "$(win "$work/streamed.zip")" "$(win "$work/streamed.zip")" "$(win "$work/streamed.zip")" \
    "$(win "$work/driver.msi")" "$(win "$work/driver.msi")" "$(win "$work/driver.msi")" || fail "in-place/$label" "overlay failed"
  cmp -s in-place.exe as-is.old.exe || fail "in-place/$label" "differs from the oracle's setup"
  rm -f ./*.new.zip ./*.old.zip ./*.exe.part ./*.zst as-is.*.exe zstd.*.exe
done
unset SETUP_TOOL_BUFFER_BYTES

# The limits, on sparse files of the sizes that pass them.
truncate -s 2684354560 big-program.zip     # 2.5 GiB
truncate -s 1879048192 big-database.zip    # 1.75 GiB
truncate -s 4294967296 four-gib.msi        # 4 GiB exactly
refused() {  # refused CASE OUT EXPECTED... : the overlay's run failed, left no OUT, said each EXPECTED
  c=$1 out=$2
  shift 2
  [ ! -e "$out" ] && [ ! -e "$out.part" ] || fail "$c" "an output was left"
  for e in "$@"; do grep -qF -- "$e" "$work/$c.err" || fail "$c" "the message lacks '$e': $(cat "$work/$c.err")"; done
}
p=$(win "$work/big-program.zip") d=$(win "$work/big-database.zip") v=$(win "$work/driver.msi")
if "$wine_run" "$overlay" "$(win "$work/over.exe")" "$(win "$work/stub.exe")" as-is \
  "$p" "$p" "$p" "$d" "$d" "$d" "$v" "$v" "$v" 2> "$work/together.err"; then fail together "not refused"; fi
refused together "$work/over.exe" "program archive $p 2684354560 bytes" "database archive $d 1879048192 bytes" "4 GiB" "Limits"
f=$(win "$work/four-gib.msi")
if "$wine_run" "$overlay" "$(win "$work/over.exe")" "$(win "$work/stub.exe")" as-is \
  "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" \
  "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" "$(win "$work/plain.zip")" \
  "$f" "$f" "$f" 2> "$work/one.err"; then fail one "not refused"; fi
refused one "$work/over.exe" "the driver package $f is 4294967296 bytes" "4 GiB"
if "$wine_run" "$checker" program "$p" 2> "$work/check.err"; then fail check "not refused"; fi
grep -qF "the program archive $p is larger than 2 GB" "$work/check.err" || fail check "the message: $(cat "$work/check.err")"

rm -rf "$work"
[ $status = 0 ] && echo "all cases pass"
exit $status
