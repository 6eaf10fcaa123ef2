#!/usr/bin/env python3
"""Rewrites a payload archive into the form the setup's extraction accepts,
without touching any entry's data.

    normalise_zip.py IN OUT [--uninstaller FILE] [--names-are-gbk] [--changes FILE.json]

- A folder entry is put ahead of the first entry inside it wherever one is
  missing (made anew) or comes later (moved up), at every level.
- A name flagged UTF-8 (flag bit 11), or carrying Info-ZIP's Unicode Path
  field for its bytes, is stored as GBK when every character has a GBK form;
  otherwise the archive is refused, naming the entry and the character.
  Unflagged names stay the bytes they are (ASCII, or GBK already); but an
  unflagged name with bytes outside ASCII that reads as UTF-8 is refused
  (archivers that write UTF-8 without the flag: as GBK it would install
  under a garbled name), unless --names-are-gbk says the names are GBK.
- Two entries of one name, as Windows matches names (ASCII case folded, '/'
  and '\\' alike, a folder's trailing '/' aside), are refused: a first
  installation would keep one of them and a repair the other. Two folder
  entries of one name are merged into the first.
- With --uninstaller, FILE becomes the root entry Orvane_Uninstall.exe,
  replacing one of that name (any ASCII case) where it is.

Each entry's compressed bytes, CRC-32, sizes, method, times and attributes are
copied as they are; only the headers are written anew (no data descriptors,
no Unicode Path fields, offsets recomputed).

Prints one line per change. Exit codes: 0 written (changed or not);
3 refused (a name without a GBK form, UTF-8 without the flag, a name twice;
each refusal names the entry; nothing written); 4 the file is not an
archive this tool can rewrite (ZIP64, encrypted or damaged): OUT is then a
byte-for-byte copy and the payload check names the rule it breaks.
"""
import json
import os
import shutil
import struct
import sys
import time
import zlib

UNINSTALLER = "Orvane_Uninstall.exe"
FLAG_ENCRYPTED = 0x0001
FLAG_DESCRIPTOR = 0x0008
FLAG_UTF8 = 0x0800
UNICODE_PATH_FIELD = 0x7075
UNICODE_COMMENT_FIELD = 0x6375
DIRECTORY_ATTRIBUTE = 0x10


class NotRewritable(Exception):
    pass


def gbk_units(raw):
    """Splits GBK bytes into characters (a lead byte 0x81-0xFE takes the next)."""
    out, i = [], 0
    while i < len(raw):
        n = 2 if 0x81 <= raw[i] <= 0xFE and i + 1 < len(raw) else 1
        out.append(raw[i:i + n])
        i += n
    return out


def fold(raw):
    """ASCII case folding over GBK bytes (trail bytes are left alone)."""
    return b"".join(u.lower() if len(u) == 1 else u for u in gbk_units(raw))


def same_name_key(raw):
    """The name as Windows matches it: ASCII case folded, '\\' as '/' (not a
    GBK trail byte), without a folder's trailing '/'."""
    return b"".join(b"/" if u == b"\\" else u.lower() if len(u) == 1 else u for u in gbk_units(raw)).rstrip(b"/")


def unflagged_utf8(raw):
    """True when a name carrying no UTF-8 mark has bytes outside ASCII that
    read as UTF-8."""
    if all(b < 0x80 for b in raw):
        return False
    try:
        raw.decode("utf-8", errors="strict")
    except UnicodeDecodeError:
        return False
    return True


def folder_levels(raw):
    """b'a/b/c' -> [b'a/', b'a/b/'] (the folders above the entry)."""
    levels, pos = [], 0
    for u in gbk_units(raw):
        pos += len(u)
        if u == b"/" and pos < len(raw):
            levels.append(raw[:pos])
    return levels


def split_extra(extra):
    fields, i = [], 0
    while i + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, i)
        fields.append((tag, extra[i + 4:i + 4 + size]))
        i += 4 + size
    return fields


def join_extra(fields):
    return b"".join(struct.pack("<HH", t, len(d)) + d for t, d in fields)


def display(raw):
    try:
        return raw.decode("gbk")
    except UnicodeDecodeError:
        return raw.decode("latin-1").encode("unicode_escape").decode("ascii")


def read_entries(data):
    end = data.rfind(b"PK\x05\x06", max(0, len(data) - 65557))
    if end < 0 or end + 22 > len(data):
        raise NotRewritable("no end-of-central-directory record")
    (_, disk, cd_disk, _, count, cd_size, cd_offset, comment_len) = struct.unpack_from("<IHHHHIIH", data, end)
    if disk or cd_disk or count == 0xFFFF or cd_offset == 0xFFFFFFFF:
        raise NotRewritable("a multi-part or ZIP64 archive")
    entries, p = [], cd_offset
    for _ in range(count):
        if data[p:p + 4] != b"PK\x01\x02":
            raise NotRewritable("the central directory does not read whole")
        (made_by, needed, flags, method, mtime, mdate, crc, csize, usize, n, m, k, disk_start, internal,
         external, offset) = struct.unpack_from("<HHHHHHIIIHHHHHII", data, p + 4)
        name = data[p + 46:p + 46 + n]
        extra = data[p + 46 + n:p + 46 + n + m]
        comment = data[p + 46 + n + m:p + 46 + n + m + k]
        p += 46 + n + m + k
        if flags & FLAG_ENCRYPTED:
            raise NotRewritable("an encrypted entry")
        if 0xFFFFFFFF in (csize, usize, offset):
            raise NotRewritable("a ZIP64 entry")
        if data[offset:offset + 4] != b"PK\x03\x04":
            raise NotRewritable("an entry without its local header")
        ln, lm = struct.unpack_from("<HH", data, offset + 26)
        local_extra = data[offset + 30 + ln:offset + 30 + ln + lm]
        start = offset + 30 + ln + lm
        if start + csize > len(data):
            raise NotRewritable("an entry's data runs past the end of the file")
        entries.append(dict(made_by=made_by, needed=needed, flags=flags, method=method, mtime=mtime,
                            mdate=mdate, crc=crc, csize=csize, usize=usize, name=name, extra=extra,
                            local_extra=local_extra, comment=comment, internal=internal, external=external,
                            payload=data[start:start + csize]))
    return entries, data[end + 22:end + 22 + comment_len]


def unicode_name(entry):
    """The entry's name as text when the archive says it is Unicode, else None."""
    if entry["flags"] & FLAG_UTF8:
        return entry["name"].decode("utf-8", errors="strict")
    for tag, body in split_extra(entry["extra"]) + split_extra(entry["local_extra"]):
        if tag == UNICODE_PATH_FIELD and len(body) >= 5 and body[0] == 1:
            if struct.unpack_from("<I", body, 1)[0] == zlib.crc32(entry["name"]):
                return body[5:].decode("utf-8", errors="strict")
    return None


def to_gbk(text, refusals, shown):
    try:
        return text.encode("gbk")
    except UnicodeEncodeError:
        for ch in text:
            try:
                ch.encode("gbk")
            except UnicodeEncodeError:
                refusals.append("entry '%s': the character '%s' (U+%04X) has no GBK form" % (shown, ch, ord(ch)))
                break
        return None


def dos_time(seconds):
    t = time.localtime(seconds)
    year = max(t.tm_year, 1980)
    return (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2), ((year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday


def normalise(data, uninstaller=None, names_are_gbk=False):
    """Returns (new archive bytes, changes, refusals)."""
    entries, archive_comment = read_entries(data)
    changes, refusals = [], []
    for e in entries:
        text = None
        try:
            text = unicode_name(e)
        except UnicodeDecodeError:
            refusals.append("entry '%s': flagged UTF-8 but not valid UTF-8" % display(e["name"]))
            continue
        drop = (UNICODE_PATH_FIELD, UNICODE_COMMENT_FIELD)
        e["extra"] = join_extra([f for f in split_extra(e["extra"]) if f[0] not in drop])
        e["local_extra"] = join_extra([f for f in split_extra(e["local_extra"]) if f[0] not in drop])
        if text is None:
            if not names_are_gbk and unflagged_utf8(e["name"]):
                refusals.append("entry '%s': the name is UTF-8 but not flagged as UTF-8 (flag bit 11); zip it with "
                                "a tool that sets the flag, or pass --names-are-gbk if the names really are GBK"
                                % e["name"].decode("utf-8"))
            continue
        gbk = to_gbk(text, refusals, text)
        if gbk is None:
            continue
        if e["flags"] & FLAG_UTF8 and e["comment"]:
            try:
                e["comment"] = e["comment"].decode("utf-8").encode("gbk")
            except UnicodeError:
                e["comment"] = b""
        if gbk != e["name"] or e["flags"] & FLAG_UTF8:
            how = "UTF-8 flag" if e["flags"] & FLAG_UTF8 else "Unicode Path field"
            if gbk != e["name"]:
                changes.append("name '%s' (%s) stored as GBK" % (text, how))
            else:
                changes.append("name '%s': ASCII, %s cleared" % (text, how))
        e["name"] = gbk
        e["flags"] &= ~FLAG_UTF8

    if uninstaller is not None:
        with open(uninstaller, "rb") as f:
            body = f.read()
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = packer.compress(body) + packer.flush()
        mtime, mdate = dos_time(os.path.getmtime(uninstaller))
        ours = dict(made_by=20, needed=20, flags=0, method=8, mtime=mtime, mdate=mdate, crc=zlib.crc32(body),
                    csize=len(packed), usize=len(body), name=UNINSTALLER.encode("ascii"), extra=b"",
                    local_extra=b"", comment=b"", internal=0, external=0x20, payload=packed)
        at = [i for i, e in enumerate(entries) if fold(e["name"]) == fold(UNINSTALLER.encode("ascii"))]
        if at:
            old = entries[at[0]]
            changes.append("root entry '%s' (%d bytes) replaced by this project's uninstaller (%d bytes)"
                           % (display(old["name"]), old["usize"], len(body)))
            entries[at[0]] = ours
            for i in reversed(at[1:]):
                del entries[i]
        else:
            changes.append("root entry '%s' added: this project's uninstaller (%d bytes)" % (UNINSTALLER, len(body)))
            entries.append(ours)

    # One name, one entry (two folder entries of one name are merged below).
    seen = {}
    for e in entries:
        key = same_name_key(e["name"])
        first = seen.get(key)
        if first is None:
            seen[key] = e
        elif not (first["name"].endswith(b"/") and e["name"].endswith(b"/")):
            refusals.append("entry '%s': the same name as entry '%s' (Windows matches names without regard to "
                            "ASCII case, '/' and '\\' alike): a first installation keeps one, a repair the other"
                            % (display(e["name"]), display(first["name"])))
    if refusals:
        return None, changes, refusals

    # Folder entries ahead of their contents.
    folders = {}
    for e in entries:
        if e["name"].endswith(b"/"):
            folders.setdefault(fold(e["name"]), e)
    ordered, placed = [], set()
    for e in entries:
        for level in folder_levels(e["name"]):
            key = fold(level)
            if key in placed:
                continue
            placed.add(key)
            if key in folders:
                changes.append("folder entry '%s' moved ahead of '%s'" % (display(level), display(e["name"])))
                ordered.append(folders[key])
            else:
                changes.append("folder entry '%s' added" % display(level))
                ordered.append(dict(made_by=20, needed=10, flags=0, method=0, mtime=e["mtime"], mdate=e["mdate"],
                                    crc=0, csize=0, usize=0, name=level, extra=b"", local_extra=b"", comment=b"",
                                    internal=0, external=DIRECTORY_ATTRIBUTE, payload=b""))
        if e["name"].endswith(b"/"):
            if fold(e["name"]) in placed:
                if folders[fold(e["name"])] is not e:
                    changes.append("second folder entry '%s' left out" % display(e["name"]))
                continue
            placed.add(fold(e["name"]))
        ordered.append(e)

    out, directory = bytearray(), bytearray()
    for e in ordered:
        offset = len(out)
        if e["flags"] & FLAG_DESCRIPTOR:
            e["flags"] &= ~FLAG_DESCRIPTOR
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, e["needed"], e["flags"], e["method"], e["mtime"], e["mdate"],
                           e["crc"], e["csize"], e["usize"], len(e["name"]), len(e["local_extra"]))
        out += e["name"] + e["local_extra"] + e["payload"]
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e["made_by"], e["needed"], e["flags"], e["method"],
                                 e["mtime"], e["mdate"], e["crc"], e["csize"], e["usize"], len(e["name"]),
                                 len(e["extra"]), len(e["comment"]), 0, e["internal"], e["external"], offset)
        directory += e["name"] + e["extra"] + e["comment"]
    cd_offset = len(out)
    out += directory
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(ordered), len(ordered), len(directory), cd_offset,
                       len(archive_comment)) + archive_comment
    return bytes(out), changes, refusals


def main(argv):
    args = argv[1:]
    uninstaller = changes_file = None
    names_are_gbk = "--names-are-gbk" in args
    args = [a for a in args if a != "--names-are-gbk"]
    if "--uninstaller" in args:
        i = args.index("--uninstaller")
        uninstaller = args[i + 1]
        del args[i:i + 2]
    if "--changes" in args:
        i = args.index("--changes")
        changes_file = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    source, target = args
    with open(source, "rb") as f:
        data = f.read()
    record = {"archive": source, "changes": [], "refused": [], "rewritten": False}
    try:
        new, changes, refusals = normalise(data, uninstaller, names_are_gbk)
    except NotRewritable as why:
        shutil.copyfile(source, target)
        record["not_rewritten"] = str(why)
        print("%s: left as it is (%s); the payload check decides" % (source, why))
        code = 4
    else:
        record["changes"], record["refused"] = changes, refusals
        if refusals:
            for line in refusals:
                print("%s: refused: %s" % (source, line), file=sys.stderr)
            code = 3
        else:
            with open(target, "wb") as f:
                f.write(new)
            record["rewritten"] = True
            for line in changes:
                print("%s: %s" % (source, line))
            code = 0
    if changes_file:
        with open(changes_file, "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False, indent=1)
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
