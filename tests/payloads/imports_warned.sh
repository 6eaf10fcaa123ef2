#!/bin/sh
# imports_warned.sh WINE_RUN PAYLOAD_CHECK WORKDIR PROGRAM RUNTIME_DLL
# A program archive whose program imports a DLL that neither Windows nor the
# archives bring: the check warns naming the program and the DLL (exit 0: a
# warning); with the DLL in the database archive, or for the system DLLs the
# program imports, it says nothing.
set -u
wine_run=$1 checker=$2 work=$3 program=$4 dll=$5
rm -rf "$work" && mkdir -p "$work/p/bin" "$work/d" || exit 2
cp "$program" "$work/p/bin/pos.exe" && cp "$dll" "$work/d/absent_runtime.dll" || exit 2
export LC_ALL=C
(cd "$work/p" && zip -q -X -r ../program.zip bin) || exit 2
(cd "$work/d" && zip -q -X ../database.zip absent_runtime.dll) || exit 2
(cd "$work/d" && echo x > readme.txt && zip -q -X ../empty.zip readme.txt) || exit 2
fail=0
out=$("$wine_run" "$checker" imports "Z:$work/program.zip" "Z:$work/empty.zip" 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" = 0 ] || { echo "expected exit code 0 (a warning), got $rc"; fail=1; }
printf '%s\n' "$out" | grep -qF "warning: bin/pos.exe imports absent_runtime.dll" ||
  { echo "expected a warning naming bin/pos.exe and absent_runtime.dll"; fail=1; }
printf '%s\n' "$out" | grep -qiE "imports (kernel32|msvcrt|user32)" && { echo "a system DLL was named"; fail=1; }
out=$("$wine_run" "$checker" imports "Z:$work/program.zip" "Z:$work/database.zip" 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" = 0 ] || { echo "expected exit code 0, got $rc"; fail=1; }
printf '%s\n' "$out" | grep -qF "warning:" && { echo "no warning expected with the DLL in the archives"; fail=1; }
[ "$fail" = 0 ] && echo "imports check passes"
exit $fail
