#!/usr/bin/env python3
"""signature_check.py NAME FILE SIGNER_CHAIN.pem TRUST_STORE LOG_FOLDER

The release kit's check of one signed file, printed as one row of its check
table: "NAME<TAB>pass|warn|fail<TAB>reason".

- pass: `osslsigncode verify` against TRUST_STORE (the system's trust store,
  /etc/ssl/certs/ca-certificates.crt) accepts the signature: it "chains to a
  root in the system's trust store".
- warn: only the signer's own chain (SIGNER_CHAIN) makes it verify: the file
  is what was signed, but the signature chains to no trusted root
  ("integrity only: self-signed or unknown root"); Windows shows such a file
  as from an unknown publisher.
- fail: neither verifies (the file changed after signing, a broken
  signature), or the signature carries a time stamp at whose time the
  signing certificate was not valid.

With a time stamp the row names its time and the certificate's validity
then. osslsigncode's output goes to LOG_FOLDER/verify-<file>-*.log.
"""
import datetime
import os
import re
import subprocess
import sys

OPENSSL_TIME = "%b %d %H:%M:%S %Y %Z"


def parse_time(text):
    """'Dec 14 20:43:57 2026 GMT' -> an aware datetime, or None."""
    try:
        t = datetime.datetime.strptime(re.sub(r"\s+", " ", text.strip()), OPENSSL_TIME)
    except ValueError:
        return None
    return t.replace(tzinfo=datetime.timezone.utc)


def verify(path, ca_file, log, extra=()):
    """(verified, osslsigncode's output)."""
    try:
        run = subprocess.run(["osslsigncode", "verify", "-in", path, "-CAfile", ca_file, *extra],
                             capture_output=True, text=True, errors="replace", timeout=300)
        text, rc = run.stdout + run.stderr, run.returncode
    except (OSError, subprocess.TimeoutExpired) as e:
        text, rc = "osslsigncode: %s" % e, -1
    with open(log, "w", encoding="utf-8") as f:
        f.write(text)
    return rc == 0 and "Signature verification: ok" in text, text


def first(pattern, text, default=""):
    m = re.search(pattern, text, re.M)
    return m.group(1).strip() if m else default


def main(argv):
    if len(argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    name, path, chain, store, logs = argv[1:]
    base = os.path.join(logs, "verify-" + os.path.basename(path))
    trusted, text = verify(path, store, base + "-trust-store.log")
    status = "pass"
    if trusted:
        what = "chains to a root in the system's trust store (%s)" % store
    else:
        why = first(r"^\s*Error: (.*)$", text, "not verified")
        # The signer's own chain: the time stamp's authority may be unknown as
        # well, so its signature is left out of this check.
        intact, text = verify(path, chain, base + "-integrity.log", ["-ignore-timestamp"])
        if not intact:
            print("%s\tfail\tosslsigncode verify fails even with the signer's own certificates: %s" % (
                name, first(r"^\s*Error: (.*)$", text) or first(r"(.*(?:failed|mismatch).*)", text, "failed")))
            return 0
        status = "warn"
        what = ("integrity only: self-signed or unknown root (%s against the system's trust store; the file is "
                "unchanged since it was signed, but Windows will show an unknown publisher)" % why)
    signer = first(r"Signer #0:\s*\n\s*Subject: (.*)", text)
    not_before = first(r"notBefore : (.*)$", text)
    not_after = first(r"notAfter : (.*)$", text)
    stamp = first(r"Timestamp time: (.*)$", text)
    parts = [what, "signer %s" % signer]
    if stamp:
        at, start, end = parse_time(stamp), parse_time(not_before), parse_time(not_after)
        unverified = "" if trusted else " (the time stamp's own signature not verified)"
        if at and start and end and start <= at <= end:
            parts.append("time stamp %s%s, when the certificate was valid (%s to %s)" % (stamp, unverified, not_before,
                                                                                        not_after))
        else:
            status = "fail"
            parts.append("time stamp %s%s, when the certificate was NOT valid (%s to %s)" % (stamp, unverified,
                                                                                            not_before, not_after))
    else:
        parts.append("no time stamp: the signature is valid while the certificate is (%s to %s)" % (not_before,
                                                                                                 not_after))
    print("%s\t%s\t%s" % (name, status, "; ".join(p for p in parts if p).replace("\t", " ").replace("\n", " ")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
