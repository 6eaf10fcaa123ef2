# Sourced by kit_cases.sh (self_signed): a release signed with a self-signed
# certificate passes with the signature row a warning, "integrity only"; the
# same signed file passes against a trust store that holds the certificate
# and fails once a byte of it changed; time-stamped, the row names the time
# stamp and fails when the certificate was not valid at its time.
mkdir -p "$work/cert" && head -c 24 /dev/urandom | base64 >"$work/cert/password" || exit 2
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/cert/key.pem" -out "$work/cert/cert.pem" -days 7 \
  -subj "/CN=Release Kit Self-Signed" -addext extendedKeyUsage=codeSigning 2>/dev/null &&
  openssl pkcs12 -export -out "$work/cert/signer.pfx" -inkey "$work/cert/key.pem" -in "$work/cert/cert.pem" \
    -passout "file:$work/cert/password" || fail "openssl could not make the certificate"
kit "$work/out" --sign "$work/cert/signer.pfx" --password-file "$work/cert/password"
[ $rc = 0 ] || fail "a self-signed release: expected exit code 0 (with a warning), got $rc"
python3 - "$work/out" <<'EOF' || exit 1
import json, sys
report = json.load(open(sys.argv[1] + "/report.json", encoding="utf-8"))
row = [c for c in report["checks"] if c["name"] == "the uninstaller's signature"][0]
assert row["status"] == "warn", row
assert row["reason"].startswith("integrity only: self-signed or unknown root"), row
assert "no time stamp" in row["reason"], row
assert [w["name"] for w in report["warnings"]] == ["the uninstaller's signature"], report["warnings"]
html = open(sys.argv[1] + "/report.html", encoding="utf-8").read()
assert '<td class="warn">warn</td>' in html
print("warning row:", row["reason"])
EOF
signed=$(ls "$work"/out/work.*/Orvane_Uninstall.exe) || fail "no signed uninstaller"
check_row() { python3 "$src/scripts/release/signature_check.py" x "$1" "$work/cert/cert.pem" "$work/cert/cert.pem" "$work"; }
row=$(check_row "$signed")
case $row in "x"$'\t'"pass"$'\t'"chains to a root in the system's trust store"*) ;;
  *) fail "with the certificate in the trust store: $row" ;; esac
cp "$signed" "$work/changed.exe" && printf 'X' | dd of="$work/changed.exe" bs=1 seek=1024 conv=notrunc 2>/dev/null
row=$(check_row "$work/changed.exe")
case $row in "x"$'\t'"fail"$'\t'*) ;; *) fail "a file changed after signing: $row" ;; esac

# A time stamp (osslsigncode's own authority, at a given time): the row names
# its time and fails when the certificate was not valid then.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/cert/tsa-key.pem" -out "$work/cert/tsa.pem" -days 30 \
  -subj "/CN=Release Kit Test TSA" -addext "extendedKeyUsage=critical,timeStamping" 2>/dev/null ||
  fail "openssl could not make the time stamp certificate"
osslsigncode remove-signature -in "$signed" -out "$work/unsigned.exe" >/dev/null 2>&1 || fail "remove-signature"
for days in 1 10; do
  osslsigncode sign -pkcs12 "$work/cert/signer.pfx" -readpass "$work/cert/password" -h sha256 \
    -TSA-certs "$work/cert/tsa.pem" -TSA-key "$work/cert/tsa-key.pem" -TSA-time "$(date -d "+$days days" +%s)" \
    -in "$work/unsigned.exe" -out "$work/stamped-$days.exe" >/dev/null 2>&1 || fail "osslsigncode could not time-stamp"
done
row=$(check_row "$work/stamped-1.exe")
case $row in *"time stamp "*"when the certificate was valid"*) ;; *) fail "a time stamp in the validity: $row" ;; esac
case $row in "x"$'\t'"fail"*) fail "a time stamp in the validity fails: $row" ;; esac
row=$(check_row "$work/stamped-10.exe")
case $row in "x"$'\t'"fail"$'\t'*"when the certificate was NOT valid"*) ;;
  *) fail "a time stamp after the certificate's end: $row" ;; esac
echo "PASS $case"
