# Sourced by kit_cases.sh (stage_dies): the payload rules stage stops before
# its second check, as a crash would; the kit ends with 1 and names the
# checks that did not run, in its output and at the top of the report.
RELEASE_TEST_CRASH_AT="payload rules: database" kit "$work/out"
[ $rc = 1 ] || fail "a stage that died: expected exit code 1, got $rc"
grep -qF "did not run: payload rules: database, payload rules: driver, imported DLLs" "$work/kit.out" ||
  fail "the kit's output does not name the checks that did not run"
python3 - "$work/out" <<'EOF' || exit 1
import json, sys
out = sys.argv[1]
report = json.load(open(out + "/report.json", encoding="utf-8"))
assert report["result"] == "fail", report["result"]
assert report["did_not_run"] == ["payload rules: database", "payload rules: driver", "imported DLLs"], report["did_not_run"]
rows = {c["name"]: c for c in report["checks"]}
assert rows["payload rules: program"]["status"] == "pass", rows["payload rules: program"]
for name in report["did_not_run"]:
    assert rows[name]["status"] == "fail" and rows[name]["reason"] == "did not run", rows[name]
assert rows["the release kit"]["status"] == "fail" and "exit code 70" in rows["the release kit"]["reason"], rows
html = open(out + "/report.html", encoding="utf-8").read()
top = html[html.index("<body>"):html.index("<h1>")]
assert 'class="fail"' in top and "did not run: payload rules: database, payload rules: driver, imported DLLs" in top, top
print("did not run:", report["did_not_run"])
EOF
echo "PASS $case"
