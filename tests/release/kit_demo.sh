#!/usr/bin/env bash
# kit_demo.sh SRC WORK PROGRAM.zip DATABASE.zip DRIVER.msi PREVIOUS_SETUP.exe
# The whole release kit on the demo payloads: signed with a throwaway
# certificate made here with openssl, version 1.2.3, with an upgrade over
# PREVIOUS_SETUP.exe (the build's own setup, 1.0.0, the same demo payloads:
# no file dropped, so the dropped-files check has nothing to find here; the
# kit's upgrade section is what is tested). Passes when the kit
# exits 0, the setup and SHA256SUMS agree, `osslsigncode verify` accepts the
# setup and the uninstaller it carries (signed by that certificate), the
# report names the version, the signer and every check the run must make as
# passed (the two signature rows warnings: "integrity only", the certificate
# being self-signed), and
# headless Chromium loads report.html with no error and shows its 8
# screenshots (decoded, 600 x 400) and its table of checks.
set -u
src=$1 work=$2 program=$3 database=$4 driver=$5 previous=$6
rm -rf "$work" && mkdir -p "$work/cert" || exit 2
fail() { echo "FAIL: $*"; exit 1; }

cd "$work/cert" || exit 2
head -c 24 /dev/urandom | base64 >password
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 7 \
  -subj "/CN=Release Kit Test Signer/O=OrvanePelmora Tests" -addext extendedKeyUsage=codeSigning 2>/dev/null ||
  fail "openssl could not make the certificate"
openssl pkcs12 -export -out signer.pfx -inkey key.pem -in cert.pem -passout file:password || fail "openssl pkcs12"

"$src/scripts/release.sh" --program "$program" --database "$database" --driver "$driver" --version 1.2.3 \
  --sign "$work/cert/signer.pfx" --password-file "$work/cert/password" --previous "$previous" \
  --out "$work/out" >"$work/kit.out" 2>&1
rc=$?
cat "$work/kit.out"
[ $rc = 0 ] || fail "the kit ended with $rc"
out=$work/out
(cd "$out" && sha256sum -c SHA256SUMS) || fail "SHA256SUMS does not match the setup"
kit_work=$(ls -d "$out"/work.*) || fail "no work folder in $out"

for exe in "$out/OrvanePelmoraSetup.exe" "$kit_work/Orvane_Uninstall.exe"; do
  osslsigncode verify -in "$exe" -CAfile "$work/cert/cert.pem" >"$work/verify.out" 2>&1 ||
    { cat "$work/verify.out"; fail "osslsigncode verify refuses $exe"; }
  grep -q "Subject: /CN=Release Kit Test Signer" "$work/verify.out" || fail "$exe is not signed by the test's certificate"
  grep -q "Message digest algorithm  : SHA256" "$work/verify.out" || fail "$exe is not signed with SHA-256"
done
# The uninstaller the setup carries is the signed one.
python3 - "$out" "$kit_work" <<'EOF' || exit 1
import json, sys, zipfile, hashlib
out, kit_work = sys.argv[1:3]
with zipfile.ZipFile(kit_work + "/payloads/program.zip") as z:
    carried = z.read("Orvane_Uninstall.exe")
assert carried == open(kit_work + "/Orvane_Uninstall.exe", "rb").read(), "the archive's uninstaller is not the signed one"
report = json.load(open(out + "/report.json", encoding="utf-8"))
assert report["result"] == "pass", report["failed"]
assert report["version"] == "1.2.3"
assert "Release Kit Test Signer" in report["signature"]["subject"], report["signature"]
assert len(report["screenshots"]) == 8, report["screenshots"]
names = [c["name"] for c in report["checks"]]
for want in ("wizard: program files", "wizard: uninstall.log records", "wizard: shortcuts",
             "wizard: four registrations", "wizard: driver package", "wizard: Programs and Features entry",
             "wizard: files as before", "wizard: registry as before", "silent: program files",
             "silent: registry as before", "the setup's signature", "the uninstaller's signature",
             "start-up check of the signed setup", "upgrade wizard: the shop's file kept",
             "upgrade silent: the shop's file kept by the uninstaller", "upgrade silent: files as before"):
    assert want in names, "no check %r in %r" % (want, names)
assert report["did_not_run"] == [], report["did_not_run"]
expected = [l.strip() for l in open(kit_work + "/expected.txt", encoding="utf-8") if l.strip()]
assert expected and set(expected) <= set(names), (expected, names)
for c in report["checks"]:
    if c["name"] in ("the setup's signature", "the uninstaller's signature"):
        assert c["status"] == "warn" and c["reason"].startswith("integrity only: self-signed or unknown root"), c
    else:
        assert c["status"] in ("pass", "skip"), c
assert report["upgrade"], "no upgrade section"
upgrade_expected = {l.strip() for l in open(kit_work + "/expected.txt", encoding="utf-8") if l.startswith("upgrade ")}
assert upgrade_expected and {c["name"] for c in report["upgrade"]["checks"]} == upgrade_expected, report["upgrade"]
entry = [c for c in report["checks"] if c["name"] == "wizard: Programs and Features entry"][0]
assert "version 1.2.3" in entry["reason"], entry
html = open(out + "/report.html", encoding="utf-8").read()
import re
assert not re.search(r'(src|href)="(?!data:)', html), "the report refers to something outside itself"
print("report.json: %d checks passed" % len(report["checks"]))
EOF

# The report in a real browser: a page beside it frames it and reads what
# Chromium made of it (file pages may read each other with
# --allow-file-access-from-files).
cat >"$out/browser-check.html" <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<iframe id="report" src="report.html" style="width:1400px;height:4000px"></iframe>
<script>
document.getElementById('report').onload = function () {
  var d = this.contentDocument, result = 'no-access';
  if (d) {
    var images = d.querySelectorAll('img.page'), decoded = 0;
    images.forEach(function (i) { if (i.complete && i.naturalWidth === 600 && i.naturalHeight === 400) decoded++; });
    var table = d.getElementById('checks');
    var verdict = d.getElementById('verdict');
    result = 'images=' + images.length + ' decoded=' + decoded +
             ' rows=' + (table ? table.rows.length - 1 : -1) +
             ' visible=' + (table && table.getBoundingClientRect().height > 0 ? 1 : 0) +
             ' verdict=' + (verdict ? verdict.className : 'none');
  }
  var p = document.createElement('pre');
  p.id = 'result';
  p.textContent = result;
  document.body.appendChild(p);
};
</script></body></html>
EOF
profile=$(mktemp -d)
timeout 300 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$profile" \
  --allow-file-access-from-files --enable-logging=stderr --v=0 --virtual-time-budget=20000 \
  --dump-dom "file://$out/browser-check.html" >"$work/dom.html" 2>"$work/chromium.err"
chromium_rc=$?
rm -rf "$profile"
[ $chromium_rc = 0 ] || { tail -n 20 "$work/chromium.err"; fail "chromium ended with $chromium_rc"; }
result=$(sed -n 's:.*<pre id="result">\(.*\)</pre>.*:\1:p' "$work/dom.html")
echo "chromium: $result"
rows=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["checks"]))' "$out/report.json")
[ "$result" = "images=8 decoded=8 rows=$rows visible=1 verdict=pass" ] || fail "chromium shows: '$result'"
if grep -E 'CONSOLE|Uncaught|ERR_|Not allowed to load' "$work/chromium.err"; then
  fail "chromium reported an error while loading the report"
fi
echo "PASS"
