#!/bin/sh
# stored_zip_cases.sh WINE_RUN STORED_ZIP WORK
# The build's rewrite of a ZIP archive with stored entries
# (install/tools/stored_zip.cpp), on archives Info-ZIP's zip makes: each
# rewritable one comes out with every entry stored and everything Info-ZIP's
# own listing shows of each entry (name, order, times, attributes, CRC-32,
# sizes, extra fields, comments) the same but its method, compressed size,
# data-descriptor flag and offset (the descriptors themselves are left out),
# and unzip extracts the same bytes from it;
# an archive it cannot rewrite (damaged data) comes out unchanged; a ZIP64
# archive stops it with exit code 1, a message naming the archive and no OUT.
set -eu
wine_run=$1 tool=$2 work=$3
rm -rf "$work"
mkdir -p "$work/src/sub"
cd "$work/src"
seq 1 3000 | sed 's/^/hello line /' > a.txt
seq 1 5000 | sed 's/^/noise /' | sha256sum > sub/digest.txt
head -c 70000 /dev/zero | tr '\0' 'x' > sub/xs.bin
: > empty.txt
touch -d '2024-01-01 08:00:00' a.txt sub/digest.txt sub/xs.bin empty.txt sub .
echo "the archive's comment" > ../comment.txt
zip -q -r ../plain.zip .
zip -q -r -X ../no_extras.zip .
zip -q -r -z ../commented.zip . < ../comment.txt
zip -q -r - . | cat > ../streamed.zip    # through a pipe: data descriptors
zip -q -r -0 ../already_stored.zip .
zip -q -r -fz ../zip64.zip .             # ZIP64 records: refused
cd ..
cp plain.zip damaged.zip                 # a byte in the middle flipped: entry data
printf '\377' | dd of=damaged.zip bs=1 seek=$(($(wc -c < plain.zip) / 2)) conv=notrunc 2>/dev/null

win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
# What unzip shows of each entry, less what storing changes.
listing() {
  unzip -Z -v "$1" | grep -v -e 'offset of local header' -e 'compression method' -e 'compressed size' \
    -e 'compression sub-type' -e 'extended local header' -e 'bytes$' -e 'h) bytes' -e '^Archive:' \
    -e 'minimum software version' -e 'central directory' -e 'zipfile' -e 'bytes long' -e 'bytes preceding this file' -e '^$' -e 'h)\.\{0,1\}$'
}
status=0
fail() { echo "FAIL $1: $2"; status=1; }
for case in plain no_extras commented streamed already_stored zip64 damaged; do
  in=$work/$case.zip out=$work/$case.out.zip
  if [ $case = zip64 ]; then
    rm -f "$out"
    if "$wine_run" "$tool" "$(win "$in")" "$(win "$out")" 2> "$work/$case.err"; then fail $case "not refused"; fi
    [ ! -e "$out" ] && [ ! -e "$out.part" ] || fail $case "an output was left"
    grep -qF "the archive $(win "$in") is a ZIP64 archive" "$work/$case.err" || fail $case "no message naming the archive: $(cat "$work/$case.err")"
    continue
  fi
  "$wine_run" "$tool" "$(win "$in")" "$(win "$out")" 2> "$work/$case.err" || { fail $case "the tool failed"; continue; }
  case $case in
    damaged)
      cmp -s "$in" "$out" || fail $case "not carried unchanged"
      grep -q "carried as it is" "$work/$case.err" || fail $case "no note on stderr"
      continue ;;
  esac
  [ ! -s "$work/$case.err" ] || fail $case "a note on stderr: $(cat "$work/$case.err")"
  if unzip -Z -v "$out" | grep 'compression method' | grep -qv 'none (stored)'; then fail $case "an entry not stored"; fi
  listing "$in" > "$work/$case.in.txt"
  listing "$out" > "$work/$case.out.txt"
  diff "$work/$case.in.txt" "$work/$case.out.txt" > /dev/null || fail $case "entries differ: $(diff "$work/$case.in.txt" "$work/$case.out.txt" | head -5)"
  unzip -tq "$out" > /dev/null || fail $case "unzip -t fails"
  rm -rf "$work/x"
  mkdir -p "$work/x"
  unzip -q "$out" -d "$work/x" && diff -r "$work/src" "$work/x" > /dev/null || fail $case "extracted files differ"
  unzip -z "$out" | grep -q "$(cat "$work/comment.txt")" || [ $case != commented ] || fail $case "comment lost"
done
[ $status = 0 ] && echo "all cases pass"
exit $status
