#!/usr/bin/env python3
"""make_report.py OUT WORK -- the release kit's report.

Reads what scripts/release.sh gathered in WORK (checks.tsv, facts.tsv,
expected.txt, normalised-*.json) and the screenshots in OUT/screenshots, and
writes OUT/report.json and OUT/report.html: one file, the screenshots
inlined, no script and nothing fetched. A check named in expected.txt that
has no row is a failed check, "did not run". The page is red at the top,
naming the first failed check and why and every check that did not run, when
any check failed; a warning ("warn") does not fail the release.

Exit code: 0 every check passed, 1 a check failed or did not run (the first
lines on stderr say which), 2 the report could not be written.
"""
import base64
import html
import json
import os
import sys


def read_tsv(path, width):
    rows = []
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) >= 2:
                    rows.append((parts + [""] * width)[:width])
    return rows


def main(out, work):
    checks = [{"name": n, "status": s, "reason": r} for n, s, r in read_tsv(os.path.join(work, "checks.tsv"), 3)]
    expected = []
    if os.path.exists(os.path.join(work, "expected.txt")):
        with open(os.path.join(work, "expected.txt"), encoding="utf-8") as f:
            expected = [line.rstrip("\n") for line in f if line.strip()]
    ran = {c["name"] for c in checks}
    missing = [name for name in expected if name not in ran]
    for name in missing:
        checks.append({"name": name, "status": "fail", "reason": "did not run"})
    facts = {k: v for k, v in read_tsv(os.path.join(work, "facts.tsv"), 2)}
    normalised = {}
    for kind in ("program", "database"):
        p = os.path.join(work, "normalised-%s.json" % kind)
        if os.path.exists(p):
            with open(p, encoding="utf-8") as f:
                normalised[kind] = json.load(f)
    shots = []
    for page in range(8):
        p = os.path.join(out, "screenshots", "page%d.png" % page)
        if os.path.exists(p):
            shots.append((page, p))
    failed = [c for c in checks if c["status"] == "fail"]
    warnings = [c for c in checks if c["status"] == "warn"]
    passed = bool(checks) and not failed

    inputs = []
    for kind in ("program", "database", "driver"):
        if "input_" + kind in facts:
            inputs.append({"kind": kind, "path": facts["input_" + kind], "size": int(facts["input_%s_size" % kind]),
                           "sha256": facts["input_%s_sha256" % kind],
                           "carried_size": int(facts["payload_%s_size" % kind]) if "payload_%s_size" % kind in facts
                           else None,
                           "carried_sha256": facts.get("payload_%s_sha256" % kind)})
    signature = None
    if "signer_subject" in facts:
        signature = {k: facts.get("signer_" + k) for k in ("subject", "issuer", "not_before", "not_after", "sha256")}
        signature["timestamp_server"] = facts.get("timestamp")
    timings = {k: int(facts[k]) for k in ("first_window_ms", "page5_ms", "startup_check_ms") if facts.get(k)}
    data = {
        "result": "pass" if passed else "fail",
        "failed": failed,
        "did_not_run": missing,
        "warnings": warnings,
        "version": facts.get("version"),
        "mode": facts.get("mode"),
        "started": facts.get("started"),
        "inputs": inputs,
        "normalised": normalised,
        "setup": {"file": "OrvanePelmoraSetup.exe", "size": int(facts["setup_size"]),
                  "sha256": facts["setup_sha256"]} if "setup_size" in facts else None,
        "uninstaller_sha256": facts.get("uninstaller_sha256"),
        "signature": signature,
        "timings_ms": timings,
        "silent_exit_code": facts.get("silent_exit_code"),
        "upgrade": {"previous": facts["previous"], "previous_sha256": facts.get("previous_sha256"),
                    "checks": [c for c in checks if c["name"].startswith("upgrade ")]} if "previous" in facts else None,
        "checks": checks,
        "screenshots": ["screenshots/page%d.png" % page for page, _ in shots],
    }
    with open(os.path.join(out, "report.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)

    e = html.escape
    parts = ["""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>OrvanePelmoraSetup release report</title>
<style>
body{font-family:sans-serif;margin:0 2em 2em;color:#222}
#verdict{margin:0 -2em 1em;padding:1em 2em;color:#fff;font-size:1.3em}
#verdict.pass{background:#1b7f3b} #verdict.fail{background:#c0261d}
table{border-collapse:collapse;margin:.5em 0 1.5em} td,th{border:1px solid #bbb;padding:.25em .6em;text-align:left;
vertical-align:top} th{background:#eee} td.pass{background:#dff3e4} td.fail{background:#f9d6d3;font-weight:bold}
td.skip{background:#eee} td.warn{background:#fbe9b7;font-weight:bold} #verdict .more{font-size:.8em} code{font-size:.9em;word-break:break-all}
.shots{display:grid;grid-template-columns:repeat(2,auto);gap:1em;justify-content:start}
figure{margin:0} figure img{width:600px;height:400px;border:1px solid #999}
</style></head><body>
"""]
    if passed:
        parts.append('<div id="verdict" class="pass">Every check passed (%d checks%s).</div>\n' % (
            len(checks), ", %d with a warning: %s" % (len(warnings), e(", ".join(w["name"] for w in warnings)))
            if warnings else ""))
    elif failed:
        ran_failed = [c for c in failed if c["name"] not in missing]
        top = ran_failed[0] if ran_failed else failed[0]
        parts.append('<div id="verdict" class="fail">FAILED: %s &mdash; %s%s%s</div>\n' % (
            e(top["name"]), e(top["reason"]),
            " (and %d more failed checks)" % (len(ran_failed) - 1) if len(ran_failed) > 1 else "",
            '<div class="more">did not run: %s</div>' % e(", ".join(missing)) if missing else ""))
    else:
        parts.append('<div id="verdict" class="fail">FAILED: no check ran</div>\n')
    parts.append("<h1>OrvanePelmoraSetup %s</h1>\n<p>Made %s by <code>scripts/release.sh</code>%s.</p>\n" % (
        e(facts.get("version", "")), e(facts.get("started", "")),
        " (payload check only)" if facts.get("mode") == "check-only" else ""))

    parts.append("<h2>Inputs</h2>\n<table><tr><th>Payload</th><th>File</th><th>Size (bytes)</th><th>SHA-256</th>"
                 "<th>Carried size</th><th>Carried SHA-256</th></tr>\n")
    for i in inputs:
        parts.append("<tr><td>%s</td><td><code>%s</code></td><td>%d</td><td><code>%s</code></td><td>%s</td>"
                     "<td><code>%s</code></td></tr>\n" % (
                         e(i["kind"]), e(i["path"]), i["size"], e(i["sha256"]),
                         "" if i["carried_size"] is None else i["carried_size"], e(i["carried_sha256"] or "")))
    parts.append("</table>\n")

    parts.append("<h2>What was normalised</h2>\n")
    for kind, record in normalised.items():
        changes = record.get("changes", [])
        parts.append("<h3>The %s archive</h3>\n" % kind)
        if record.get("not_rewritten"):
            parts.append("<p>Left as it is: %s.</p>\n" % e(record["not_rewritten"]))
        if record.get("refused"):
            parts.append("<p>Refused:</p><ul>%s</ul>\n" % "".join("<li>%s</li>" % e(r) for r in record["refused"]))
        if changes:
            parts.append("<ul>%s</ul>\n" % "".join("<li>%s</li>" % e(c) for c in changes))
        elif not record.get("refused") and not record.get("not_rewritten"):
            parts.append("<p>Nothing to change.</p>\n")

    parts.append('<h2>Checks</h2>\n<table id="checks"><tr><th>Check</th><th>Result</th><th>Why</th></tr>\n')
    for c in checks:
        parts.append('<tr><td>%s</td><td class="%s">%s</td><td>%s</td></tr>\n' % (
            e(c["name"]), e(c["status"]), e(c["status"]), e(c["reason"])))
    parts.append("</table>\n")

    if data["upgrade"]:
        parts.append("<h2>Upgrade over the previous release</h2>\n<p>The previous release <code>%s</code> "
                     "(SHA-256 <code>%s</code>) installed silently, a database file changed as a shop would, "
                     "this setup run over it through the wizard and silently, then the uninstaller:</p>\n"
                     '<table><tr><th>Check</th><th>Result</th><th>Why</th></tr>\n' % (
                         e(data["upgrade"]["previous"]), e(data["upgrade"]["previous_sha256"] or "")))
        for c in data["upgrade"]["checks"]:
            parts.append('<tr><td>%s</td><td class="%s">%s</td><td>%s</td></tr>\n' % (
                e(c["name"]), e(c["status"]), e(c["status"]), e(c["reason"])))
        parts.append("</table>\n")

    parts.append("<h2>The setup</h2>\n<table>\n")
    if data["setup"]:
        parts.append("<tr><th>File</th><td><code>OrvanePelmoraSetup.exe</code></td></tr>"
                     "<tr><th>Size</th><td>%d bytes</td></tr><tr><th>SHA-256</th><td><code>%s</code></td></tr>\n" % (
                         data["setup"]["size"], e(data["setup"]["sha256"])))
    if signature:
        for label, key in (("Signer", "subject"), ("Issuer", "issuer"), ("Valid from", "not_before"),
                           ("Valid until", "not_after"), ("Certificate SHA-256", "sha256"),
                           ("Time stamp server", "timestamp_server")):
            parts.append("<tr><th>%s</th><td>%s</td></tr>\n" % (label, e(signature.get(key) or "")))
        # What the verification showed: a trusted chain, or integrity only.
        for c in checks:
            if c["name"] in ("the setup's signature", "the uninstaller's signature"):
                parts.append('<tr><th>%s</th><td class="%s">%s</td></tr>\n' % (
                    e(c["name"][0].upper() + c["name"][1:]), e(c["status"]), e(c["reason"])))
    else:
        parts.append("<tr><th>Signature</th><td>not signed (no <code>--sign</code>)</td></tr>\n")
    names = {"first_window_ms": "First window (start of the program to its painted window)",
             "page5_ms": "Page 5 (Next on page 4 until the copying has finished)",
             "startup_check_ms": "Start-up check of the payloads"}
    for key, ms in timings.items():
        parts.append("<tr><th>%s</th><td>%d ms (under Wine)</td></tr>\n" % (e(names[key]), ms))
    parts.append("</table>\n")

    if shots:
        parts.append('<h2>The wizard, page by page</h2>\n<div class="shots">\n')
        for page, p in shots:
            with open(p, "rb") as f:
                b64 = base64.b64encode(f.read()).decode("ascii")
            parts.append('<figure><img class="page" alt="page %d" src="data:image/png;base64,%s">'
                         "<figcaption>Page %d</figcaption></figure>\n" % (page, b64, page))
        parts.append("</div>\n")
    parts.append("</body></html>\n")
    with open(os.path.join(out, "report.html"), "w", encoding="utf-8") as f:
        f.write("".join(parts))
    if passed:
        for w in warnings:
            print("release: warning: %s: %s" % (w["name"], w["reason"]), file=sys.stderr)
        return 0
    ran_failed = [c for c in failed if c["name"] not in missing]
    if ran_failed:
        print("release: FAILED: %s: %s" % (ran_failed[0]["name"], ran_failed[0]["reason"]), file=sys.stderr)
    if missing:
        print("release: did not run: %s" % ", ".join(missing), file=sys.stderr)
    if not checks:
        print("release: FAILED: no check ran", file=sys.stderr)
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1], sys.argv[2]))
    except Exception as error:  # the kit must not take a broken report for a verdict
        print("make_report.py: %s: %s" % (type(error).__name__, error), file=sys.stderr)
        sys.exit(2)
