#!/bin/sh
# checker_rejects.sh WINE_RUN PAYLOAD_CHECK WORKDIR CASE
# Makes a program archive with Info-ZIP `zip` that breaks one rule (CASE), runs
# payload_check on it under Wine as the build does, and passes only when the
# check fails with exit code 1 and its message names the rule and the entry.
set -u
wine_run=$1 checker=$2 work=$3/$4 case=$4
rm -rf "$work" && mkdir -p "$work/tree/sub" && cd "$work/tree" || exit 2
for f in Pelmora_System.exe Orvane_Uninstall.exe barcodex.ocx BarCode.dll gregn50.dll ReportX.ocx; do
  echo "$f" > "$f"
done
head -c 20000 /dev/zero > sub/data.bin
all="Pelmora_System.exe Orvane_Uninstall.exe barcodex.ocx BarCode.dll gregn50.dll ReportX.ocx sub sub/data.bin"
export LC_ALL=C
unexpected=
case "$case" in
  missing_root_file)
    zip -q -X ../bad.zip Pelmora_System.exe Orvane_Uninstall.exe barcodex.ocx BarCode.dll gregn50.dll sub sub/data.bin
    expect='rule "the six root files present" broken by entry '"'ReportX.ocx'" ;;
  no_folder_entries)
    zip -q -X -D ../bad.zip $all
    expect='rule "every folder entry ahead of the entries inside it" broken by entry '"'sub/data.bin'" ;;
  encrypted)
    zip -q -X -P secret ../bad.zip $all
    expect='rule "no encryption" broken by entry '"'Pelmora_System.exe'"
    # The root files are there, only encrypted: no claim that they are missing.
    unexpected='the six root files present' ;;
  duplicate_names)
    # Two names Windows takes as one (the tree is on a case-sensitive disk).
    echo one > README-DUP.TXT && echo two > readme-dup.txt
    zip -q -X ../bad.zip $all README-DUP.TXT readme-dup.txt
    expect='rule "each name once" broken by entry '"'readme-dup.txt'" ;;
  bzip2)
    zip -q -X -Z bzip2 ../bad.zip $all
    expect='rule "methods 0 or 8 only" broken by entry '"'sub/data.bin'" ;;
  zip64)
    # ZIP64 records (Info-ZIP's -fz), which the setup's unpacking cannot read.
    zip -q -X -fz ../bad.zip $all
    expect='rule "standard ZIP layout" broken: a ZIP64 archive' ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
out=$("$wine_run" "$checker" program "Z:$work/bad.zip" 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" = 1 ] || { echo "expected exit code 1, got $rc"; exit 1; }
printf '%s\n' "$out" | grep -qF "the program archive Z:$work/bad.zip cannot be embedded" || { echo "the archive is not named"; exit 1; }
printf '%s\n' "$out" | grep -qF "$expect" || { echo "expected: $expect"; exit 1; }
if [ -n "$unexpected" ] && printf '%s\n' "$out" | grep -qF "$unexpected"; then
  echo "not expected: $unexpected"; exit 1
fi
