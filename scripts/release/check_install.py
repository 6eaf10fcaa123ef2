#!/usr/bin/env python3
"""The release kit's checks of an installation in a Wine prefix, each printed
as one line "name<TAB>pass|fail<TAB>reason" (the kit's check table) the
moment it is decided, so that a check made before a crash is kept. The kit
checks the exit code: anything but 0 means the checks after the last line
printed did not run. RELEASE_TEST_CRASH_AT=<check name> raises an error in
place of that check (for the kit's tests).

    check_install.py snapshot PREFIX OUT.json
        the machine's state: every file outside drive_c/windows and the
        temporary folders, and the registry's Software keys with their values
    check_install.py installed TAG PREFIX PROGRAM.zip DATABASE.zip DRIVER.msi
                     VERSION PROGRAM_FOLDER DATABASE_FOLDER LOG_DUMP
        what one installation left: every archive entry byte for byte (read
        with Python's zipfile, not the project's reader), every uninstall.log
        record (LOG_DUMP: table_dump's output), the shortcuts, the four
        registrations, the driver package, the Programs and Features entry
    check_install.py version SETUP.exe VERSION
        the version resource carries VERSION (numbers and texts)
    check_install.py removed TAG PREFIX BEFORE.json DRIVER.msi [SHOP.json]
        the machine after the uninstaller is as BEFORE.json, the driver's
        own files and keys aside (and, with SHOP.json, the shop's file and
        the folders holding it, which must be there)
    check_install.py shop-change PREFIX DATABASE.zip DATABASE_FOLDER SHOP.json
        changes a file of the database folder as a shop would (bytes added,
        so its time is now) and records its path and new bytes' SHA-256
    check_install.py upgraded TAG PREFIX PROGRAM.zip DATABASE.zip VERSION
                     PROGRAM_FOLDER DATABASE_FOLDER OLD_LOG_DUMP SHOP.json
        an upgrade over the previous release: every new entry as the new
        archives hold it (the shop's file aside), the shop's file as the shop
        left it, the previous release's files that the new archives no
        longer carry gone (OLD_LOG_DUMP: table_dump of its uninstall.log),
        the entry's version the new one

Folders are Windows paths (C:\\...\\ with the trailing backslash).
"""
import hashlib
import json
import os
import struct
import re
import subprocess
import sys
import zipfile

COMPONENTS = ["barcodex.ocx", "BarCode.dll", "gregn50.dll", "ReportX.ocx"]
UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
ENTRY_KEY = UNINSTALL_KEY + "OrvanePelmora"
HELP_ADDRESS = "https://www.orvane.example/pelmora/help/"
# Keys Wine itself changes while programs run, whatever they are.
NOISE = [r"^Software\\Wine\\", r"\\Explorer\\", r"^Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
         r"^Software\\Microsoft\\Windows\\CurrentVersion\\Run", r"\\MuiCache", r"^Software\\Microsoft\\Cryptography",
         r"\\ShellNoRoam", r"^Software\\Classes\\Local Settings", r"\\CurrentVersion\\NetworkCards"]
# The driver package's own traces: it stays installed when the program goes.
DRIVER_KEYS = [r"^Software\\ODBC(\\|$)", r"^Software\\Microsoft\\Windows\\CurrentVersion\\Installer(\\|$)",
               r"^Software\\Classes\\Installer(\\|$)"]

def check(name, ok, reason):
    if os.environ.get("RELEASE_TEST_CRASH_AT") == name:
        raise RuntimeError("crashing before %r (RELEASE_TEST_CRASH_AT)" % name)
    print("%s\t%s\t%s" % (name, "pass" if ok else "fail", reason.replace("\t", " ").replace("\n", " ")), flush=True)


def unix_path(prefix, windows_path):
    p = re.sub(r"\\+", "/", windows_path)
    if re.match(r"^[A-Za-z]:/", p):
        return os.path.join(prefix, "drive_" + p[0].lower(), p[3:])
    return p


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            m = re.match(r"x([0-9a-fA-F]{1,4})", text[i + 1:])
            if n == "x" and m:
                out.append(chr(int(m.group(1), 16)))
                i += 1 + len(m.group(0))
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def read_registry(prefix, hive):
    """{key: {value name: text}} from a Wine registry file (system.reg, user.reg)."""
    keys, current = {}, None
    path = os.path.join(prefix, hive)
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                name = unescape(line[1:line.rindex("]")])
                current = keys.setdefault(name, {})
            elif current is not None and line and not line.startswith((";", "#")):
                m = re.match(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', line)
                if m:
                    value_name = "" if m.group(1) == "@" else unescape(m.group(1)[1:-1])
                    value = m.group(2)
                    if value.startswith('"') and value.endswith('"'):
                        value = unescape(value[1:-1])
                    current[value_name] = value
    return keys


def snapshot(prefix):
    files = []
    root = os.path.join(prefix, "drive_c")
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        low = rel.lower()
        if low == "windows" or low.startswith("windows/"):
            dirs[:] = []
            continue
        if "/temp" in "/" + low or low.endswith("/temp"):
            dirs[:] = []
            continue
        for n in dirs + names:
            files.append(os.path.normpath(os.path.join(rel, n)))
    registry = {}
    for hive in ("system.reg", "user.reg"):
        for key, values in read_registry(prefix, hive).items():
            if not key.lower().startswith("software\\"):
                continue
            registry[hive + ":" + key] = values
            # The file lists a key without values only when it has no
            # subkeys: its parents exist all the same.
            parts = key.split("\\")
            for n in range(1, len(parts)):
                registry.setdefault(hive + ":" + "\\".join(parts[:n]), {})
    return {"files": sorted(files), "registry": registry}


def entries_of(archive):
    with zipfile.ZipFile(archive) as z:
        out = []
        for info in z.infolist():
            name = info.filename if info.flag_bits & 0x800 else info.filename.encode("cp437").decode("gbk")
            out.append((name, info, None if info.is_dir() else z.read(info)))
        return out


def driver_file_names(msi):
    """The long names in the package's File table, lower case."""
    try:
        text = subprocess.run(["msiinfo", "export", msi, "File"], capture_output=True, text=True,
                              check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return set()
    names = set()
    for line in text.splitlines()[3:]:
        cols = line.split("\t")
        if len(cols) > 2:
            names.add(cols[2].split("|")[-1].lower())
    return names


def driver_product_code(msi):
    try:
        text = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True,
                              check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    m = re.search(r"^ProductCode\t(\{[0-9A-Fa-f-]+\})", text, re.M)
    return m.group(1) if m else None


def installed(tag, prefix, program_zip, database_zip, driver_msi, version, program_folder, database_folder, dump):
    expected_paths = []
    for what, archive, folder in (("program", program_zip, program_folder), ("database", database_zip,
                                                                             database_folder)):
        bad, files, folders = [], 0, 0
        for name, info, data in entries_of(archive):
            windows = folder + name.replace("/", "\\")
            expected_paths.append(windows.rstrip("\\"))
            target = unix_path(prefix, windows)
            if data is None:
                folders += 1
                if not os.path.isdir(target):
                    bad.append("folder %s missing" % name)
                continue
            files += 1
            try:
                with open(target, "rb") as f:
                    got = f.read()
            except OSError as e:
                bad.append("%s: %s" % (name, e.strerror))
                continue
            if got != data:
                bad.append("%s: %d bytes differ from the archive's %d" % (name, len(got), len(data)))
        check("%s: %s files" % (tag, what), not bad,
              "; ".join(bad[:5]) + (" ..." if len(bad) > 5 else "") if bad else
              "%d files byte for byte as zipfile reads them, %d folders, under %s" % (files, folders, folder))

    # uninstall.log, as table_dump printed it.
    records = []
    try:
        with open(dump, "rb") as f:
            lines = f.read().decode("gbk", errors="replace").replace("\r", "").split("\n")
        head = lines.index(next(l for l in lines if l.startswith("serial\t")))
        for line in lines[head + 1:]:
            if line:
                serial, ident, path, kind = line.split("\t")[:4]
                records.append((int(ident), path, int(kind)))
    except (OSError, StopIteration, ValueError) as e:
        check("%s: uninstall.log records" % tag, False, "table_dump's output cannot be read: %s" % e)
    else:
        problems = []
        if not records or records[0][1].rstrip("\\").lower() != program_folder.rstrip("\\").lower() or \
                records[0][2] != 5:
            problems.append("the first record is not the program folder (kind 5): %r" % (records[:1],))
        recorded = [re.sub(r"\\+", "\\\\", r[1]).rstrip("\\").lower() for r in records]
        position = 0
        for path in expected_paths:
            try:
                position = recorded.index(path.lower(), position)
            except ValueError:
                problems.append("no record (in archive order) for %s" % path)
                break
        links = [r for r in records if r[1].lower().endswith(".lnk") or r[2] == 1]
        for r in records:
            if not os.path.exists(unix_path(prefix, r[1])):
                problems.append("record %d names %s, which is not there" % (r[0], r[1]))
        check("%s: uninstall.log records" % tag, not problems,
              "; ".join(problems[:4]) if problems else
              "%d records: the program folder, every entry of both archives in order, %d shortcut records" %
              (len(records), len(links)))
        # Every shortcut starts a file of the program folder, or (the help
        # shortcut) opens the help address (install/shortcuts.cpp).
        shortcut_problems, targets = [], []
        wanted = [program_folder.lower(), HELP_ADDRESS]
        seen = set()
        for r in records:
            if not r[1].lower().endswith(".lnk") or r[1].lower() in seen:
                continue
            seen.add(r[1].lower())
            try:
                with open(unix_path(prefix, r[1]), "rb") as f:
                    body = f.read().lower()
            except OSError as e:
                shortcut_problems.append("%s: %s" % (r[1], e.strerror))
                continue
            found = [w for w in wanted if w.encode("gbk") in body or w.encode("utf-16-le") in body]
            if not found:
                shortcut_problems.append("%s points neither into the program folder nor at the help address" % r[1])
            else:
                m = re.search(re.escape(program_folder.lower().encode("gbk")) + rb"[^\0]*", body)
                targets.append("%s -> %s" % ("\\".join(re.sub(r"\\+", "\\\\", r[1]).split("\\")[-2:]),
                                             m.group(0).decode("gbk", "replace") if m else found[0]))
        check("%s: shortcuts" % tag, bool(targets) and not shortcut_problems,
              "; ".join(shortcut_problems) if shortcut_problems else
              ("%d shortcuts: %s" % (len(targets), "; ".join(targets)) if targets else "no shortcut recorded"))

    system = read_registry(prefix, "system.reg")
    servers = {}
    for key, values in system.items():
        if key.lower().endswith("\\inprocserver32") and "\\clsid\\" in key.lower() and "" in values:
            servers.setdefault(values[""].lower(), []).append(key.split("\\")[-2])
    missing = [c for c in COMPONENTS if (program_folder + c).lower() not in servers]
    check("%s: four registrations" % tag, not missing,
          "not registered: " + ", ".join(missing) if missing else
          "; ".join("%s: %s" % (c, ",".join(servers[(program_folder + c).lower()])) for c in COMPONENTS))

    code = driver_product_code(driver_msi)
    have = code is not None and (UNINSTALL_KEY + code) in system
    check("%s: driver package" % tag, have,
          "installed: product %s is in the list of installed programs" % code if have else
          ("the package has no ProductCode" if code is None else "product %s is not installed" % code))

    entry = system.get(ENTRY_KEY)
    problems = []
    if entry is None:
        problems.append("no key %s" % ENTRY_KEY)
    else:
        if entry.get("DisplayVersion") != version:
            problems.append("DisplayVersion is %r, not %r" % (entry.get("DisplayVersion"), version))
        if (program_folder + "Orvane_Uninstall.exe").lower() not in entry.get("UninstallString", "").lower():
            problems.append("UninstallString %r does not run the program folder's uninstaller" %
                            entry.get("UninstallString"))
        if not entry.get("DisplayName"):
            problems.append("no DisplayName")
    check("%s: Programs and Features entry" % tag, not problems,
          "; ".join(problems) if problems else "%s, version %s, %s" %
          (entry.get("DisplayName"), entry.get("DisplayVersion"), entry.get("UninstallString")))


def version_resource(exe, version):
    """The setup's version resource: the fixed numbers and the version texts."""
    with open(exe, "rb") as f:
        data = f.read()
    at = data.find(b"\xbd\x04\xef\xfe")
    if at < 0:
        check("version resource", False, "%s has no version resource" % exe)
        return
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", data, at + 8)
    numbers = "%d.%d.%d" % (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16)
    problems = []
    if numbers != version or "%d.%d.%d" % (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16) != version:
        problems.append("FILEVERSION/PRODUCTVERSION %s" % numbers)
    for label in ("FileVersion", "ProductVersion"):
        m = re.search(re.escape(label.encode("utf-16-le")) + rb"(?:\0\0)+((?:[^\0]\0)+)\0\0", data[max(0, at - 4096):])
        text = m.group(1).decode("utf-16-le") if m else None
        if text != version:
            problems.append("%s text %r" % (label, text))
    check("version resource", not problems,
          "; ".join(problems) + ", not " + version if problems else
          "FILEVERSION, PRODUCTVERSION, FileVersion and ProductVersion are %s" % version)


def noisy(key):
    name = key.split(":", 1)[1]
    return any(re.search(p, name, re.I) for p in NOISE)


def removed(tag, prefix, before_file, driver_msi, shop_file=None):
    with open(before_file, encoding="utf-8", errors="surrogateescape") as f:
        before = json.load(f)
    after = snapshot(prefix)
    code = driver_product_code(driver_msi) or "-"
    driver = DRIVER_KEYS + [re.escape(code), re.escape(code.strip("{}"))]

    def driver_key(key):
        name = key.split(":", 1)[1]
        return any(re.search(p, name, re.I) for p in driver)

    new_files = sorted(set(after["files"]) - set(before["files"]))
    # The driver package's files stay, and the folders holding only them.
    names = driver_file_names(driver_msi)
    kept = {p for p in new_files if os.path.basename(p).lower() in names}
    for p in sorted(new_files, key=len, reverse=True):
        inside = [q for q in new_files if q.startswith(p + "/")]
        if inside and all(q in kept for q in inside):
            kept.add(p)
    new_files = [p for p in new_files if p not in kept]
    shop_paths = set()
    if shop_file:
        with open(shop_file, encoding="utf-8") as f:
            shop = json.load(f)
        rel = os.path.relpath(unix_path(prefix, shop["path"]), os.path.join(prefix, "drive_c"))
        parts = rel.split("/")
        shop_paths = {"/".join(parts[:n]) for n in range(1, len(parts) + 1)}
        missing = rel not in new_files
        check("%s: the shop's file kept by the uninstaller" % tag, not missing,
              "%s is gone" % shop["path"] if missing else "%s and its folders stay" % shop["path"])
        new_files = [p for p in new_files if p not in shop_paths]
    gone_files = sorted(set(before["files"]) - set(after["files"]))
    problems = ["left behind: %s" % p for p in new_files] + ["missing now: %s" % p for p in gone_files]
    check("%s: files as before" % tag, not problems,
          "; ".join(problems[:6]) + (" ..." if len(problems) > 6 else "") if problems else
          "%d paths outside C:\\windows and the temporary folders as before%s%s" %
          (len(before["files"]), ", the driver package's %d aside" % len(kept) if kept else "",
           ", the shop's file and its %d folders aside" % (len(shop_paths) - 1) if shop_paths else ""))
    problems = []
    for key in sorted(set(before["registry"]) | set(after["registry"])):
        if noisy(key) or driver_key(key):
            continue
        a, b = before["registry"].get(key), after["registry"].get(key)
        if a == b:
            continue
        if a is None:
            problems.append("new key %s" % key)
        elif b is None:
            problems.append("key gone %s" % key)
        else:
            changed = sorted(n for n in set(a) | set(b) if a.get(n) != b.get(n))
            problems.append("%s: values %s changed" % (key, ", ".join(changed) or "?"))
    check("%s: registry as before" % tag, not problems,
          "; ".join(problems[:6]) + (" ..." if len(problems) > 6 else "") if problems else
          "every Software key as before (the driver package's and Wine's own aside)")


def read_log_paths(dump):
    """The paths table_dump printed from an uninstall.log, in order."""
    with open(dump, "rb") as f:
        lines = f.read().decode("gbk", errors="replace").replace("\r", "").split("\n")
    head = lines.index(next(l for l in lines if l.startswith("serial\t")))
    return [re.sub(r"\\+", "\\\\", l.split("\t")[2]) for l in lines[head + 1:] if l]


def shop_change(prefix, database_zip, database_folder, out):
    """Adds bytes to the first file of the database archive (a table's data
    file, where the archive has a data/ folder) as a shop's use would."""
    names = [n for n, _, data in entries_of(database_zip) if data is not None]
    names = sorted(names, key=lambda n: not n.lower().startswith("data/"))  # stable: archive order otherwise
    windows = database_folder + names[0].replace("/", "\\")
    with open(unix_path(prefix, windows), "ab") as f:
        f.write(b"\0the shop's own rows\0")
    with open(unix_path(prefix, windows), "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"path": windows, "sha256": digest}, f, ensure_ascii=False)


def upgraded(tag, prefix, program_zip, database_zip, version, program_folder, database_folder, old_dump, shop_file):
    with open(shop_file, encoding="utf-8") as f:
        shop = json.load(f)
    carried, bad, count = set(), [], 0
    for archive, folder in ((program_zip, program_folder), (database_zip, database_folder)):
        for name, info, data in entries_of(archive):
            windows = folder + name.replace("/", "\\")
            carried.add(windows.rstrip("\\").lower())
            if data is None or windows.lower() == shop["path"].lower():
                continue
            count += 1
            try:
                with open(unix_path(prefix, windows), "rb") as f:
                    if f.read() != data:
                        bad.append("%s differs from the new archive" % windows)
            except OSError as e:
                bad.append("%s: %s" % (windows, e.strerror))
    check("%s: new files" % tag, not bad, "; ".join(bad[:5]) + (" ..." if len(bad) > 5 else "") if bad else
          "%d files byte for byte as the new archives hold them" % count)
    try:
        with open(unix_path(prefix, shop["path"]), "rb") as f:
            kept = hashlib.sha256(f.read()).hexdigest() == shop["sha256"]
    except OSError:
        kept = False
    check("%s: the shop's file kept" % tag, kept, "%s %s" % (shop["path"], "as the shop left it" if kept else
                                                              "is gone or was replaced"))
    old = read_log_paths(old_dump)
    dropped = [p for p in old if p.rstrip("\\").lower() not in carried and p.lower() != shop["path"].lower() and
               p.lower().startswith((program_folder.lower(), database_folder.lower())) and
               not p.lower().endswith("uninstall.log") and os.path.isfile(unix_path(prefix, p))]
    check("%s: dropped files gone" % tag, not dropped,
          "still there: " + "; ".join(dropped[:5]) + (" ..." if len(dropped) > 5 else "") if dropped else
          "none of the previous release's %d recorded paths that the new archives no longer carry is left" % len(old))
    entry = read_registry(prefix, "system.reg").get(ENTRY_KEY) or {}
    check("%s: version" % tag, entry.get("DisplayVersion") == version,
          "the entry says %r, the new setup is %s" % (entry.get("DisplayVersion"), version))


def main(argv):
    if len(argv) >= 4 and argv[1] == "snapshot":
        with open(argv[3], "w", encoding="utf-8", errors="surrogateescape") as f:
            json.dump(snapshot(argv[2]), f)
        return 0
    if len(argv) == 4 and argv[1] == "version":
        version_resource(argv[2], argv[3])
    elif len(argv) == 11 and argv[1] == "installed":
        installed(*argv[2:])
    elif len(argv) in (6, 7) and argv[1] == "removed":
        removed(*argv[2:])
    elif len(argv) == 6 and argv[1] == "shop-change":
        shop_change(*argv[2:])
    elif len(argv) == 11 and argv[1] == "upgraded":
        upgraded(*argv[2:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
