#!/bin/sh
# vendor_lengths_cases.sh CMAKE MODULE WORK
# The configure-time check of the vendor's files' lengths
# (payloads/vendor_lengths.cmake), on sparse files (no disk used): a file
# above 2 GB is refused naming it; carried as they are, files that with the
# overlay's 104-byte header reach 4 GiB are refused naming each with its
# length, one byte less passes; with the zstd carriage the same files only
# get a warning.
set -eu
cmake=$1 module=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
status=0
fail() { echo "FAIL $1: $2"; status=1; }
# run NAME CARRIAGE PROGRAM_BYTES DATABASE_BYTES DRIVER_BYTES: the module's
# output in NAME.log, its exit code in $rc.
run() {
  truncate -s "$3" "$1-program.zip"
  truncate -s "$4" "$1-database.zip"
  truncate -s "$5" "$1-driver.msi"
  rc=0
  "$cmake" -DSETUP_PAYLOAD_CARRIAGE="$2" -DSETUP_PROGRAM_ARCHIVE="$work/$1-program.zip" \
    -DSETUP_DATABASE_ARCHIVE="$work/$1-database.zip" -DSETUP_DRIVER_PACKAGE="$work/$1-driver.msi" \
    -P "$module" >"$1.log" 2>&1 || rc=$?
}
# says NAME TEXT: the log holds TEXT (its lines joined, as cmake wraps them).
says() { tr -s '\n ' '  ' <"$1.log" | grep -qF -- "$2"; }

# 2,147,483,647 + 2,147,483,545 + 0 + 104 = 4,294,967,296.
run at_limit as-is 2147483647 2147483545 0
[ $rc != 0 ] || fail at_limit "accepted"
says at_limit "come to 4294967296 bytes" || fail at_limit "no total"
for kind in program database driver; do
  says at_limit "$work/at_limit-$kind." || fail at_limit "the $kind file not named"
done
says at_limit "program archive $work/at_limit-program.zip: 2147483647 bytes" || fail at_limit "no length"

run below_limit as-is 2147483647 2147483544 0
[ $rc = 0 ] || fail below_limit "refused: $(cat below_limit.log)"
[ ! -s below_limit.log ] || fail below_limit "said something: $(cat below_limit.log)"

run over_2gb as-is 1000 2147483648 1000
[ $rc != 0 ] || fail over_2gb "accepted"
says over_2gb "database archive $work/over_2gb-database.zip is 2147483648 bytes, larger than 2 GB" ||
  fail over_2gb "the file not named: $(cat over_2gb.log)"

run over_2gb_zstd zstd 1000 1000 2147483648
[ $rc != 0 ] || fail over_2gb_zstd "accepted"
says over_2gb_zstd "driver package $work/over_2gb_zstd-driver.msi is 2147483648 bytes" || fail over_2gb_zstd "the file not named"

run zstd_warned zstd 2147483647 2147483647 2000000000
[ $rc = 0 ] || fail zstd_warned "refused: $(cat zstd_warned.log)"
says zstd_warned "CMake Warning" || fail zstd_warned "no warning"
says zstd_warned "zstd frames together stay below 4 GiB" || fail zstd_warned "the warning does not say why"

cd /
rm -rf "$work"
[ $status = 0 ] && echo "all cases pass"
exit $status
