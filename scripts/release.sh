#!/usr/bin/env bash
# The vendor's release in one command: normalised payloads, a signed setup,
# checked by installing it for real under Wine, and a report.
#
#   scripts/release.sh --program P.zip --database D.zip --driver X.msi
#                      [--version 1.2.3]
#                      [--sign CERT.pfx --password-file FILE [--timestamp URL]]
#                      [--names-are-gbk] [--previous OLD_SETUP.exe] [--check-only] --out DIR
#
# DIR must be missing, empty, or a previous release of this kit (its marker
# file, .orvane-release-kit, lists what it wrote: only those paths are
# replaced); the work goes to a new folder DIR/work.XXXXXX.
# 1. normalises both archives (scripts/release/normalise_zip.py: folder
#    entries ahead of their contents, UTF-8 names stored as GBK, this
#    project's uninstaller at the program archive's root; names that are
#    UTF-8 without the flag, unless --names-are-gbk, and names twice are
#    refused) and runs the build's payload check on what it made;
# 2. builds the setup with those payloads and the version (a build tree of its
#    own: $RELEASE_BUILD_DIR, default build-release/ in the project; extra
#    configure arguments in $RELEASE_CMAKE_ARGS);
# 3. signs the uninstaller (before it goes into the archive) and then the setup
#    with osslsigncode (SHA-256, RFC 3161 time stamp when --timestamp is
#    given) and verifies both signatures: against the system's trust store,
#    else for integrity only (a warning);
# 4. installs the setup in a fresh Wine prefix, through the wizard page by
#    page (a screenshot of each, under Xvfb) and silently, checks what each
#    left and uninstalls it again (scripts/release/check_install.py); the
#    prefix is removed afterwards unless RELEASE_KEEP_PREFIX=1;
#    with --previous, then an upgrade over that release, through the wizard
#    and silently (the shop's changed database file kept, the dropped files
#    gone, the uninstaller leaving only the shop's file);
# 5. writes DIR/OrvanePelmoraSetup.exe, DIR/SHA256SUMS, DIR/report.html (one
#    self-contained file) and DIR/report.json.
# --check-only stops after step 1 (the report then covers the payloads only).
# Every check the mode needs is listed before it starts; one that did not run
# is a failed check ("did not run"), and every Wine run has a time limit
# ($RELEASE_WINE_TIMEOUT seconds, default 900).
# Exit code 0 only when every check passed (warnings allowed); 1 when a check
# failed or did not run (the report says which); 2 for a bad command line or
# an --out folder the kit may not use.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
kit=$src/scripts/release

usage() { sed -n 5,8p "$0" | sed 's/^# \{0,3\}//' >&2; exit 2; }
program= database= driver= version= cert= password_file= timestamp= out= check_only=0 names_are_gbk= previous=
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=${2:-}; shift 2 ;;
    --database) database=${2:-}; shift 2 ;;
    --driver) driver=${2:-}; shift 2 ;;
    --version) version=${2:-}; shift 2 ;;
    --sign) cert=${2:-}; shift 2 ;;
    --password-file) password_file=${2:-}; shift 2 ;;
    --timestamp) timestamp=${2:-}; shift 2 ;;
    --out) out=${2:-}; shift 2 ;;
    --check-only) check_only=1; shift ;;
    --names-are-gbk) names_are_gbk=--names-are-gbk; shift ;;
    --previous) previous=${2:-}; shift 2 ;;
    *) echo "release: unknown argument '$1'" >&2; usage ;;
  esac
done
[ -n "$program" ] && [ -n "$database" ] && [ -n "$driver" ] && [ -n "$out" ] || usage
for f in "$program" "$database" "$driver" ${cert:+"$cert"} ${password_file:+"$password_file"} ${previous:+"$previous"}; do
  [ -f "$f" ] || { echo "release: no such file: $f" >&2; exit 2; }
done
if [ -n "$cert" ] && [ -z "$password_file" ]; then echo "release: --sign needs --password-file" >&2; exit 2; fi
if [ -z "$cert" ] && { [ -n "$password_file" ] || [ -n "$timestamp" ]; }; then
  echo "release: --password-file and --timestamp go with --sign" >&2; exit 2
fi
version_given=${version:-}
version=${version:-1.0.0}
# Each part is a 16-bit field of the version resource.
if ! [[ $version =~ ^(0|[1-9][0-9]{0,4})\.(0|[1-9][0-9]{0,4})\.(0|[1-9][0-9]{0,4})$ ]] ||
   [ "${BASH_REMATCH[1]}" -gt 65535 ] || [ "${BASH_REMATCH[2]}" -gt 65535 ] || [ "${BASH_REMATCH[3]}" -gt 65535 ]; then
  echo "release: --version must be major.minor.patch, each a number up to 65535, not '$version'" >&2; exit 2
fi

"$src/scripts/setup.sh" || exit 1

abs() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
program=$(abs "$program") database=$(abs "$database") driver=$(abs "$driver")
[ -z "$cert" ] || cert=$(abs "$cert")
[ -z "$password_file" ] || password_file=$(abs "$password_file")
[ -z "$previous" ] || previous=$(abs "$previous")
# The --out folder: new, empty or a previous release of the kit; nothing in it
# is deleted but what the kit itself wrote there before.
python3 "$kit/out_folder.py" claim "$out" || exit 2
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/work.XXXXXX") || exit 2
python3 "$kit/out_folder.py" record "$out" "$(basename "$work")" || exit 2
mkdir -p "$work/payloads" "$work/logs" "$out/screenshots"
rb=${RELEASE_BUILD_DIR:-$src/build-release}
checks=$work/checks.tsv     # name <TAB> pass|warn|fail|skip <TAB> reason, written as each check ends
facts=$work/facts.tsv       # key <TAB> value
expected=$work/expected.txt # every check this run must make, one name a line
: >"$checks"
: >"$facts"
: >"$expected"
export RELEASE_WINE_TIMEOUT=${RELEASE_WINE_TIMEOUT:-900}

# check <name> <pass|warn|fail|skip> <reason>. RELEASE_TEST_CRASH_AT=<name>
# makes the kit stop right there, as a crash would (for the kit's tests).
check() {
  [ "${RELEASE_TEST_CRASH_AT:-}" != "$1" ] || { echo "release: crashing before '$1' (RELEASE_TEST_CRASH_AT)" >&2; exit 70; }
  printf '%s\t%s\t%s\n' "$1" "$2" "$(printf '%s' "$3" | tr '\t\n' '  ')" >>"$checks"; echo "release: [$2] $1: $3"
}
fact() { printf '%s\t%s\n' "$1" "$(printf '%s' "$2" | tr '\t\n' '  ')" >>"$facts"; }
expect() { printf '%s\n' "$@" >>"$expected"; }
failed() { grep -q $'\tfail\t' "$checks"; }
reported=0
report() {
  reported=1
  trap - EXIT
  python3 "$kit/out_folder.py" record "$out" OrvanePelmoraSetup.exe SHA256SUMS report.html report.json \
    screenshots "$(basename "$work")" 2>/dev/null
  python3 "$kit/make_report.py" "$out" "$work"
  local rc=$?
  python3 "$kit/out_folder.py" record "$out" OrvanePelmoraSetup.exe SHA256SUMS report.html report.json \
    screenshots "$(basename "$work")" || rc=1
  case $rc in
    0) echo "release: every check passed; $out/report.html"; exit 0 ;;
    1) echo "release: see $out/report.html" >&2; exit 1 ;;
    *) echo "release: the report could not be written" >&2; exit 1 ;;
  esac
}
# A stop anywhere (a crash, an unset variable) still writes the report, with
# every check that did not run named as failed.
trap 'rc=$?; check "the release kit" fail "stopped with exit code $rc before it finished"; report' EXIT
log_of() { echo "$work/logs/$1.log"; }
# wine_limited <log> <command...>: a Wine program with the run's time limit.
wine_limited() {
  local log=$1; shift
  timeout -k 10 "$RELEASE_WINE_TIMEOUT" "$@" >"$log" 2>&1
  local rc=$?
  [ $rc != 124 ] && [ $rc != 137 ] || echo "did not end within $RELEASE_WINE_TIMEOUT s" >>"$log"
  return $rc
}

fact version "$version"
fact version_given "${version_given:-no}"
fact started "$(date -u +%Y-%m-%dT%H:%M:%SZ)"
fact mode "$([ $check_only = 1 ] && echo check-only || echo full)"
# The checks this mode must make; the report names any that did not run.
expect "build the tools"
if [ -n "$cert" ]; then expect "read the certificate" "sign the uninstaller" "the uninstaller's signature"
else expect "sign the uninstaller"; fi
expect "normalise the program archive" "normalise the database archive"
expect "payload rules: program" "payload rules: database" "payload rules: driver" "imported DLLs"
if [ $check_only = 0 ]; then
  expect "build the setup" "version resource" "sign the setup"
  [ -z "$cert" ] || expect "the setup's signature"
  expect "install: fresh Wine prefix" "wizard: eight pages" "start-up check of the signed setup"
  for tag in wizard silent; do
    [ $tag = wizard ] || expect "silent: /S"
    expect "$tag: program files" "$tag: database files" "$tag: uninstall.log records" "$tag: shortcuts" \
      "$tag: four registrations" "$tag: driver package" "$tag: Programs and Features entry" \
      "$tag: uninstall" "$tag: files as before" "$tag: registry as before"
  done
  for tag in "upgrade wizard" "upgrade silent"; do
    [ -n "$previous" ] || break
    expect "$tag: previous release" "$tag: the new setup" "$tag: new files" "$tag: the shop's file kept" \
      "$tag: dropped files gone" "$tag: version" "$tag: uninstall" "$tag: the shop's file kept by the uninstaller" \
      "$tag: files as before" "$tag: registry as before"
  done
fi
if [ -n "$previous" ]; then
  fact previous "$previous"
  fact previous_sha256 "$(sha256sum "$previous" | cut -d' ' -f1)"
fi
for kind in program database driver; do
  f=${!kind}
  fact "input_$kind" "$f"
  fact "input_${kind}_size" "$(stat -c %s "$f")"
  fact "input_${kind}_sha256" "$(sha256sum "$f" | cut -d' ' -f1)"
done

# ---- The build tree: the tools first (the uninstaller goes into the archive)
configure() {  # configure <program> <database> <driver>
  cmake -S "$src" -B "$rb" -DCMAKE_BUILD_TYPE=Release -DSETUP_VERSION="$version" \
    -DSETUP_PROGRAM_ARCHIVE="$1" -DSETUP_DATABASE_ARCHIVE="$2" -DSETUP_DRIVER_PACKAGE="$3" \
    ${RELEASE_CMAKE_ARGS:-} >>"$(log_of build)" 2>&1
}
build_targets() { cmake --build "$rb" -j"$(nproc)" --target "$@" >>"$(log_of build)" 2>&1; }
echo "release: building the tools in $rb (log: $(log_of build))"
if ! configure "$program" "$database" "$driver" ||
   ! build_targets uninstaller_exe payload_check table_dump wine_prefix; then
  check "build the tools" fail "the configure or build failed: $(tail -n 5 "$(log_of build)")"
  report
fi
uninstaller_built=$(find "$rb/bin" "$rb/uninstaller" -maxdepth 2 -name Orvane_Uninstall.exe 2>/dev/null | head -n1)
[ -n "$uninstaller_built" ] || { check "build the tools" fail "no Orvane_Uninstall.exe in $rb"; report; }
check "build the tools" pass "uninstaller, payload check and table dump built in $rb"

# ---- Signing helpers
sign_file() {  # sign_file <in> <out> <description>
  local args=(sign -pkcs12 "$cert" -readpass "$password_file" -h sha256 -n "$3" -in "$1" -out "$2")
  [ -z "$timestamp" ] || args+=(-ts "$timestamp")
  rm -f "$2"
  osslsigncode "${args[@]}" >>"$(log_of sign)" 2>&1
}
if [ -n "$cert" ]; then
  # The signer's certificates, for the verification and the report.
  if ! openssl pkcs12 -in "$cert" -passin "file:$password_file" -nokeys -out "$work/signer-chain.pem" \
       >>"$(log_of sign)" 2>&1 &&
     ! openssl pkcs12 -legacy -in "$cert" -passin "file:$password_file" -nokeys -out "$work/signer-chain.pem" \
       >>"$(log_of sign)" 2>&1; then
    check "read the certificate" fail "openssl cannot read $cert with the password file: $(tail -n 2 "$(log_of sign)")"
    report
  fi
  openssl x509 -in "$work/signer-chain.pem" -noout -subject -issuer -startdate -enddate -fingerprint -sha256 \
    >"$work/signer.txt" 2>>"$(log_of sign)"
  fact signer_subject "$(sed -n 's/^subject=//p' "$work/signer.txt")"
  fact signer_issuer "$(sed -n 's/^issuer=//p' "$work/signer.txt")"
  fact signer_not_before "$(sed -n 's/^notBefore=//p' "$work/signer.txt")"
  fact signer_not_after "$(sed -n 's/^notAfter=//p' "$work/signer.txt")"
  fact signer_sha256 "$(sed -n 's/^sha256 Fingerprint=//Ip' "$work/signer.txt")"
  fact timestamp "${timestamp:-none}"
  if openssl x509 -in "$work/signer-chain.pem" -noout -checkend 0 >/dev/null 2>&1; then
    check "read the certificate" pass "$(sed -n 's/^subject=//p' "$work/signer.txt"), valid until $(sed -n 's/^notAfter=//p' "$work/signer.txt")"
  else
    check "read the certificate" fail "the certificate expired on $(sed -n 's/^notAfter=//p' "$work/signer.txt")"
  fi
fi
verify_signature() {  # verify_signature <file> <check name>
  python3 "$kit/signature_check.py" "$2" "$1" "$work/signer-chain.pem" \
    /etc/ssl/certs/ca-certificates.crt "$work/logs" >"$work/signature.row" ||
    { check "$2" fail "signature_check.py ended with $?: $(tail -n 2 "$work/signature.row")"; return; }
  IFS=$'\t' read -r name status reason <"$work/signature.row"
  check "$name" "$status" "$reason"
}

# ---- 1. The uninstaller (signed) and the normalised archives
if [ -n "$cert" ]; then
  if sign_file "$uninstaller_built" "$work/Orvane_Uninstall.exe" "Orvane_Uninstall"; then
    check "sign the uninstaller" pass "SHA-256${timestamp:+, time stamp from $timestamp}"
    verify_signature "$work/Orvane_Uninstall.exe" "the uninstaller's signature"
  else
    check "sign the uninstaller" fail "osslsigncode: $(tail -n 2 "$(log_of sign)")"
    report
  fi
else
  cp "$uninstaller_built" "$work/Orvane_Uninstall.exe"
  check "sign the uninstaller" skip "no --sign given: the uninstaller is not signed"
fi
fact uninstaller_sha256 "$(sha256sum "$work/Orvane_Uninstall.exe" | cut -d' ' -f1)"

normalise_one() {  # normalise_one <kind> <in> [--uninstaller FILE]
  local kind=$1 in=$2; shift 2
  python3 "$kit/normalise_zip.py" "$in" "$work/payloads/$kind.zip" "$@" $names_are_gbk --changes "$work/normalised-$kind.json" \
    >"$(log_of "normalise-$kind")" 2>&1
  case $? in
    0) check "normalise the $kind archive" pass "$(grep -c . <(python3 -c 'import json,sys; [print(c) for c in json.load(open(sys.argv[1]))["changes"]]' "$work/normalised-$kind.json")) change(s)" ;;
    4) check "normalise the $kind archive" pass "left as it is: $(sed -n 's/.*left as it is (\(.*\)).*/\1/p' "$(log_of "normalise-$kind")")" ;;
    3) check "normalise the $kind archive" fail "$(sed 's/^[^:]*: refused: //' "$(log_of "normalise-$kind")" | paste -sd';')" ;;
    *) check "normalise the $kind archive" fail "$(tail -n 3 "$(log_of "normalise-$kind")")" ;;
  esac
}
normalise_one program "$program" --uninstaller "$work/Orvane_Uninstall.exe"
normalise_one database "$database"
cp "$driver" "$work/payloads/driver.msi"
failed && report

# The build's own payload check, on exactly what will be carried.
for kind in program database driver; do
  f=$work/payloads/$kind.zip
  [ $kind = driver ] && f=$work/payloads/driver.msi
  if wine_limited "$(log_of "check-$kind")" "$rb/wine-run" "$rb/payloads/check/payload_check.exe" "$kind" "Z:$f"; then
    check "payload rules: $kind" pass "payload_check accepts it"
  else
    check "payload rules: $kind" fail "$(tr -d '\r' <"$(log_of "check-$kind")" | grep -v '^See docs' | paste -sd' ')"
  fi
done
# The DLLs the archives' programs import that a clean Windows lacks and the
# payloads do not bring (Wine carries them all, so the installation checks
# below would not see it): a warning, named per program.
if wine_limited "$(log_of imports)" "$rb/wine-run" "$rb/payloads/check/payload_check.exe" imports \
     "Z:$work/payloads/program.zip" "Z:$work/payloads/database.zip"; then
  missing=$(tr -d '\r' <"$(log_of imports)" | sed -n 's/^payload_check: warning: \([^,]*\), which.*/\1/p' | paste -sd';')
  if [ -z "$missing" ]; then
    check "imported DLLs" pass "every DLL the programs import is a Windows system DLL or in the archives"
  else
    check "imported DLLs" warn "neither a Windows system DLL nor in the archives: $missing"
  fi
else
  check "imported DLLs" fail "$(tr -d '\r' <"$(log_of imports)" | tail -n 3 | paste -sd' ')"
fi
for kind in program database driver; do
  f=$work/payloads/$kind.zip
  [ $kind = driver ] && f=$work/payloads/driver.msi
  fact "payload_${kind}_size" "$(stat -c %s "$f")"
  fact "payload_${kind}_sha256" "$(sha256sum "$f" | cut -d' ' -f1)"
done
failed && report
[ $check_only = 0 ] || report

# ---- 2. The setup, built with those payloads
echo "release: building the setup"
if ! configure "$work/payloads/program.zip" "$work/payloads/database.zip" "$work/payloads/driver.msi" ||
   ! build_targets setup_exe page_driver; then
  check "build the setup" fail "the configure or build failed: $(tail -n 5 "$(log_of build)")"
  report
fi
check "build the setup" pass "version $version"
cp "$rb/bin/OrvanePelmoraSetup.exe" "$work/unsigned-setup.exe"
python3 "$kit/check_install.py" version "$work/unsigned-setup.exe" "$version" >>"$checks" 2>"$(log_of version)" ||
  check "version resource" fail "check_install.py ended with $?: $(tail -n 1 "$(log_of version)")"
setup=$out/OrvanePelmoraSetup.exe

# ---- 3. Signing the setup
if [ -n "$cert" ]; then
  if sign_file "$work/unsigned-setup.exe" "$setup" "OrvanePelmora"; then
    check "sign the setup" pass "SHA-256${timestamp:+, time stamp from $timestamp}"
    verify_signature "$setup" "the setup's signature"
  else
    check "sign the setup" fail "osslsigncode: $(tail -n 2 "$(log_of sign)")"
    cp "$work/unsigned-setup.exe" "$setup"
  fi
else
  cp "$work/unsigned-setup.exe" "$setup"
  check "sign the setup" skip "no --sign given: the setup is not signed"
fi
rm -f "$work/unsigned-setup.exe"
fact setup_size "$(stat -c %s "$setup")"
fact setup_sha256 "$(sha256sum "$setup" | cut -d' ' -f1)"
(cd "$out" && sha256sum OrvanePelmoraSetup.exe >SHA256SUMS)

# ---- 4. Installing it for real (its checks go straight into the table)
echo "release: installing under Wine (log: $(log_of install))"
"$kit/install_run.sh" "$rb" "$setup" "$work" "$out/screenshots" "$version" ${previous:+"$previous"} \
  >>"$(log_of install)" 2>&1
rc=$?
[ $rc = 0 ] || check "install under Wine" fail "the install run ended with $rc: $(tail -n 3 "$(log_of install)")"
report
