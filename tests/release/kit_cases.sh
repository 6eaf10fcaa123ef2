#!/usr/bin/env bash
# kit_cases.sh SRC WORK CASE PROGRAM.zip DATABASE.zip DRIVER.msi WINE_RUN PAYLOAD_CHECK
# Makes archives from the demo payloads the way vendors' tools make them, runs
# scripts/release.sh --check-only on them and checks its exit code, report and
# normalised archives:
#   no_folder_entries  both archives zipped with `zip -D`: accepted, folder
#                      entries listed as added
#   utf8_names         names stored UTF-8 with flag bit 11 (as Windows tools,
#                      7-Zip, Go and macOS store them), plus a Chinese folder
#                      whose entry comes after its content: accepted, names
#                      listed as stored as GBK, the folder entry as moved
#   no_gbk_form        one name holds a character GBK lacks: refused, naming
#                      the entry and the character
#   broken_rule        the program archive lacks ReportX.ocx: refused with the
#                      payload check's message
#   odd_names          one more entry named in UTF-8 without the UTF-8 flag and
#                      two names Windows takes as one: refused, naming them
#   vendor_files       --out holding a vendor's files: refused and untouched
#                      when it is no release of the kit; after a release, a
#                      second run into it keeps the vendor's files put there
#   stage_dies         a stage stops half-way (RELEASE_TEST_CRASH_AT): exit 1,
#                      and the checks it did not make are named as failed
#   self_signed        signed with a self-signed certificate: the signature
#                      row is a warning, "integrity only"; the same file
#                      against a trust store holding that certificate passes,
#                      and changed after signing it fails
# In the accepted cases the raw archive is refused by payload_check (so the
# normalising is what makes it pass) and every entry of the normalised archive
# holds the input's bytes (read with Python's zipfile), the uninstaller aside.
set -u
src=$1 work=$2/$3 case=$3 program=$(realpath "$4") database=$(realpath "$5") driver=$(realpath "$6")
wine_run=$7 checker=$8
rm -rf "$work" && mkdir -p "$work/in" || exit 2
fail() { echo "FAIL: $*"; exit 1; }

# make_archive <in.zip> <out.zip> <mode>: rewrites an archive with Python's
# zipfile, entry data as they are.
make_archive() {
  python3 - "$@" <<'EOF'
import sys, zipfile
source, target, mode = sys.argv[1:4]
with zipfile.ZipFile(source) as z:
    items = [(i, z.read(i)) for i in z.infolist()]
def name_of(i):
    return i.filename if i.flag_bits & 0x800 else i.filename.encode("cp437").decode("gbk")
unflagged = []
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
    for info, data in items:
        if mode == "drop_reportx" and info.filename.lower() == "reportx.ocx":
            continue
        # Python's zipfile sets flag bit 11 for every name outside ASCII.
        new = zipfile.ZipInfo(name_of(info), info.date_time)
        new.external_attr = info.external_attr
        new.compress_type = info.compress_type
        out.writestr(new, data)
    if mode in ("utf8", "no_gbk"):
        # The folder's own entry after its content, as some tools write it.
        out.writestr(zipfile.ZipInfo("文档/使用说明.txt", (2026, 1, 2, 3, 4, 6)), "收银台使用说明".encode("utf-8"))
        out.writestr(zipfile.ZipInfo("文档/", (2026, 1, 2, 3, 4, 6)), b"")
    if mode == "no_gbk":
        out.writestr(zipfile.ZipInfo("文档/表情😀.txt", (2026, 1, 2, 3, 4, 6)), b"smile")
    if mode == "odd_names":
        # As some archivers write them: UTF-8 bytes, no flag (cleared below).
        out.writestr(zipfile.ZipInfo("报表/月度汇总.txt", (2026, 1, 2, 3, 4, 6)), b"monthly")
        unflagged.append("报表/月度汇总.txt".encode("utf-8"))
        out.writestr(zipfile.ZipInfo("README-DUP.TXT", (2026, 1, 2, 3, 4, 6)), b"one")
        out.writestr(zipfile.ZipInfo("readme-dup.txt", (2026, 1, 2, 3, 4, 6)), b"two")
if unflagged:
    import struct
    data = bytearray(open(target, "rb").read())
    for sig, flag_at, name_len_at, name_at in ((b"PK\x03\x04", 6, 26, 30), (b"PK\x01\x02", 8, 28, 46)):
        at = data.find(sig)
        while at >= 0:
            n = struct.unpack_from("<H", data, at + name_len_at)[0]
            if bytes(data[at + name_at:at + name_at + n]) in unflagged:
                struct.pack_into("<H", data, at + flag_at, struct.unpack_from("<H", data, at + flag_at)[0] & ~0x800)
            at = data.find(sig, at + 4)
    open(target, "wb").write(data)
EOF
}

# zip_without_folders <in.zip> <out.zip>: unpacked and zipped again with
# Info-ZIP's `zip -D` (no folder entries), names as their GBK bytes.
zip_without_folders() {
  local tree=$work/tree-$(basename "$2" .zip)
  mkdir -p "$tree" && (cd "$tree" && LC_ALL=C unzip -q "$1") || exit 2
  (cd "$tree" && find . -type f | LC_ALL=C sort | LC_ALL=C zip -q -X -D "$2" -@) || exit 2
}

expect_accepted=1
case $case in
  no_folder_entries)
    zip_without_folders "$program" "$work/in/program.zip"
    zip_without_folders "$database" "$work/in/database.zip"
    expect_change="folder entry '"
    expect_change2="folder entry 'Help/images/' added"
    raw_rule="every folder entry ahead of the entries inside it" ;;
  utf8_names)
    make_archive "$program" "$work/in/program.zip" utf8
    make_archive "$database" "$work/in/database.zip" utf8
    expect_change="name '文档/使用说明.txt' (UTF-8 flag) stored as GBK"
    expect_change2="folder entry '文档/' moved ahead of '文档/使用说明.txt'"
    raw_rule="entry names in GBK" ;;
  no_gbk_form)
    make_archive "$program" "$work/in/program.zip" no_gbk
    cp "$database" "$work/in/database.zip"
    expect_accepted=0
    expect_failed="normalise the program archive"
    expect_reason="entry '文档/表情😀.txt': the character '😀' (U+1F600) has no GBK form" ;;
  broken_rule)
    make_archive "$program" "$work/in/program.zip" drop_reportx
    cp "$database" "$work/in/database.zip"
    expect_accepted=0
    expect_failed="payload rules: program"
    expect_reason="rule \"the six root files present\" broken by entry 'ReportX.ocx'" ;;
  odd_names)
    make_archive "$program" "$work/in/program.zip" odd_names
    cp "$database" "$work/in/database.zip"
    expect_accepted=0
    expect_failed="normalise the program archive"
    expect_reason="entry '报表/月度汇总.txt': the name is UTF-8 but not flagged as UTF-8"
    expect_reason2="entry 'readme-dup.txt': the same name as entry 'README-DUP.TXT'" ;;
  vendor_files|stage_dies|self_signed)
    cp "$program" "$work/in/program.zip" && cp "$database" "$work/in/database.zip" || exit 2 ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
kit() {  # kit <out> [option...]: a --check-only run on the archives in $work/in
  local out=$1; shift
  "$src/scripts/release.sh" --check-only --program "$work/in/program.zip" --database "$work/in/database.zip" \
    --driver "$driver" --out "$out" "$@" >"$work/kit.out" 2>&1
  rc=$?
  cat "$work/kit.out"
}
case $case in vendor_files|stage_dies|self_signed) . "$(dirname "$0")/kit_case_$case.sh"; exit $? ;; esac

kit "$work/out"
[ -f "$work/out/report.html" ] && [ -f "$work/out/report.json" ] || fail "no report (exit code $rc)"

if [ $expect_accepted = 1 ]; then
  [ $rc = 0 ] || fail "expected exit code 0, got $rc"
  # The raw archive breaks the rule the normalising repairs.
  raw=$("$wine_run" "$checker" program "Z:$work/in/program.zip" 2>&1)
  printf '%s\n' "$raw" | grep -qF "rule \"$raw_rule\"" || fail "the raw program archive is not refused for '$raw_rule': $raw"
  python3 - "$work" "$expect_change" "$expect_change2" <<'EOF' || exit 1
import glob, html as markup, json, sys, zipfile
work, expect_change, expect_change2 = sys.argv[1:4]
report = json.load(open(work + "/out/report.json", encoding="utf-8"))
assert report["result"] == "pass", report["failed"]
changes = report["normalised"]["program"]["changes"]
assert any(expect_change in c for c in changes), ("no change like %r in %r" % (expect_change, changes))
assert expect_change2 in changes, ("no change %r in %r" % (expect_change2, changes))
assert any("replaced by this project's uninstaller" in c for c in changes), changes
html = open(work + "/out/report.html", encoding="utf-8").read()
assert 'id="verdict" class="pass"' in html
assert markup.escape(expect_change) in html
def entries(path):
    with zipfile.ZipFile(path) as z:
        out = {}
        for i in z.infolist():
            name = i.filename if i.flag_bits & 0x800 else i.filename.encode("cp437").decode("gbk")
            out[name] = (i.is_dir(), None if i.is_dir() else z.read(i), i.flag_bits & 0x800, i.date_time)
        return out
for kind in ("program", "database"):
    before = entries("%s/in/%s.zip" % (work, kind))
    after = entries(glob.glob("%s/out/work.*/payloads/%s.zip" % (work, kind))[0])
    for name, (is_dir, data, _, when) in before.items():
        if name.lower() == "orvane_uninstall.exe":
            continue
        assert name in after, "%s: entry %s lost" % (kind, name)
        assert after[name][1] == data and after[name][3] == when, "%s: entry %s changed" % (kind, name)
    assert not any(v[2] for v in after.values()), "a name is still flagged UTF-8"
    added = set(after) - set(before)
    assert all(a.endswith("/") for a in added if a.lower() != "orvane_uninstall.exe"), added
print("normalised archives hold the input's entries, byte for byte")
EOF
else
  [ $rc = 1 ] || fail "expected exit code 1, got $rc"
  python3 - "$work" "$expect_failed" "$expect_reason" "${expect_reason2:-}" <<'EOF' || exit 1
import json, sys
work, expect_failed, expect_reason, expect_reason2 = sys.argv[1:5]
report = json.load(open(work + "/out/report.json", encoding="utf-8"))
assert report["result"] == "fail"
first = report["failed"][0]
assert first["name"] == expect_failed, first
assert expect_reason in first["reason"], first
assert expect_reason2 in first["reason"], first
html = open(work + "/out/report.html", encoding="utf-8").read()
top = html[html.index("<body>"):html.index("<h1>")]
assert 'id="verdict" class="fail"' in top and expect_failed in top, top
print("refused:", first["reason"])
EOF
fi
echo "PASS $case"
