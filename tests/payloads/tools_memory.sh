#!/bin/sh
# tools_memory.sh WINE_RUN STORED_ZIP OVERLAY PAYLOAD_CHECK STUB WORK
# The build's tools keep to their buffers whatever the size of the payloads:
# each one's peak resident memory (GNU time's figure for the Wine process
# that runs it) on an archive of about 50 MB (half random bytes, stored;
# half text, deflated) is within 16 MB of its peak on an archive of 100 KB.
# Reading the archive whole, as the tools did, takes at least its size again
# (stored_zip: the archive, its entries inflated and the output, some 150 MB).
set -eu
wine_run=$1 stored_zip=$2 overlay=$3 checker=$4 stub=$5 work=$6
rm -rf "$work"
mkdir -p "$work/large/sub" "$work/small"
win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
cd "$work/large"
head -c 25000000 /dev/urandom > sub/random.bin
seq 1 2500000 | sed 's/^/row of a table /' > rows.txt
zip -q -r ../large.zip .
cd "$work/small"
head -c 50000 /dev/urandom > random.bin
seq 1 5000 | sed 's/^/row of a table /' > rows.txt
zip -q -r ../small.zip .
cd "$work"
cp "$stub" stub.exe
# peak_kb TOOL ARGS... : the peak resident KB of the run (which must succeed).
peak_kb() {
  /usr/bin/time -f '%M' -o "$work/time.txt" "$wine_run" "$@" > /dev/null 2>&1 || { echo "FAIL: $* failed"; exit 1; }
  tail -n 1 "$work/time.txt"
}
status=0
for size in small large; do
  a=$(win "$work/$size.zip")
  eval "stored_$size=\$(peak_kb \"\$stored_zip\" \"\$a\" \"\$(win \"\$work/$size.stored.zip\")\")"
  eval "overlay_$size=\$(peak_kb \"\$overlay\" \"\$(win \"\$work/$size.exe\")\" \"\$(win \"\$work/stub.exe\")\" as-is \"\$a\" \"\$a\" \"\$a\" \"\$a\" \"\$a\" \"\$a\" \"\$a\" \"\$a\" \"\$a\")"
  eval "check_$size=\$(peak_kb \"\$checker\" database \"\$a\")"
done
echo "archives: $(stat -c %s "$work/large.zip") and $(stat -c %s "$work/small.zip") bytes"
for tool in stored overlay check; do
  eval "small=\$${tool}_small large=\$${tool}_large"
  echo "$tool: peak $large KB on the large archive, $small KB on the small one"
  [ $((large - small)) -le 16384 ] || { echo "FAIL $tool: $((large - small)) KB more on the large archive"; status=1; }
done
rm -rf "$work"
[ $status = 0 ] && echo "all tools within bounds"
exit $status
