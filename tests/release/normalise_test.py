#!/usr/bin/env python3
"""normalise_test.py NORMALISE_ZIP -- the release kit's normaliser
(scripts/release/normalise_zip.py) on small archives made here: the names it
must refuse are refused with the entry named and nothing written, and the
names it must take are taken (host Python only, no Wine)."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

NORMALISE = sys.argv.pop(1)
ROOT = ["Pelmora_System.exe", "Orvane_Uninstall.exe"]


def make_zip(path, names, utf8_flag=False):
    """An archive of the given raw byte names (folders end in '/'), stored,
    with flag bit 11 set on every entry when utf8_flag, else on none."""
    out, central = bytearray(), bytearray()
    flags = 0x0800 if utf8_flag else 0
    for raw in names:
        data = b"" if raw.endswith(b"/") else b"data of " + raw
        crc = __import__("zlib").crc32(data)
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, 0, 0x5821, crc, len(data), len(data),
                           len(raw), 0) + raw + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, 0, 0, 0x5821, crc, len(data),
                               len(data), len(raw), 0, 0, 0, 0, 0x10 if raw.endswith(b"/") else 0x20, offset) + raw
    directory = len(out)
    out += central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(names), len(names), len(central), directory, 0)
    with open(path, "wb") as f:
        f.write(out)


def run(source, *options):
    target = source + ".out.zip"
    if os.path.exists(target):
        os.unlink(target)
    done = subprocess.run([sys.executable, NORMALISE, source, target, *options], capture_output=True,
                          text=True, encoding="utf-8")
    return done.returncode, done.stdout + done.stderr, os.path.exists(target)


def utf8(text):
    return text.encode("utf-8")


def gbk(text):
    return text.encode("gbk")


class Refusals(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def archive(self, names, utf8_flag=False):
        path = os.path.join(self.folder, "in-%d.zip" % len(os.listdir(self.folder)))
        make_zip(path, [n.encode("ascii") for n in ROOT] + names, utf8_flag)
        return path

    def test_refused_names_are_named(self):
        cases = [
            # (what, extra entries, options, text each refusal must hold)
            ("UTF-8 without the flag", [utf8("报表/"), utf8("报表/月度汇总.txt")], [],
             ["entry '报表/': the name is UTF-8 but not flagged", "entry '报表/月度汇总.txt': the name is UTF-8"]),
            ("names differing in ASCII case", [b"README-DUP.TXT", b"readme-dup.txt"], [],
             ["entry 'readme-dup.txt': the same name as entry 'README-DUP.TXT'"]),
            ("'/' and '\\' alike", [b"doc/", b"doc/a.txt", b"DOC\\A.TXT"], [],
             ["entry 'DOC\\A.TXT': the same name as entry 'doc/a.txt'"]),
            ("a file and a folder of one name", [b"data", b"Data/"], [],
             ["entry 'Data/': the same name as entry 'data'"]),
            ("GBK names twice, ASCII case aside", [gbk("报表/"), gbk("报表/A.grf"), gbk("报表/a.GRF")],
             ["--names-are-gbk"], ["entry '报表/a.GRF': the same name as entry '报表/A.grf'"]),
        ]
        for what, extra, options, wanted in cases:
            with self.subTest(what):
                code, text, written = run(self.archive(extra), *options)
                self.assertEqual(code, 3, text)
                self.assertFalse(written, "an archive was written although it was refused")
                for w in wanted:
                    self.assertIn(w, text)

    def test_names_taken(self):
        # GBK bytes that are not UTF-8 (the usual case) need no option; a
        # '\\' trail byte (0x95 0x5C) is not a separator and makes no twin
        # of a name with '/'; two folder entries of one name are merged.
        cases = [
            ("GBK names", [gbk("报表/"), gbk("报表/月度汇总.txt")], [], False),
            ("GBK trail byte 0x5C", [b"\x95\x5c.txt", b"\x95/.txt"], [], False),
            ("folder entry twice", [b"Help/", b"help/", b"Help/a.htm"], [], False),
            ("UTF-8 bytes declared GBK", [utf8("报表/"), utf8("报表/月度汇总.txt")], ["--names-are-gbk"], False),
            ("UTF-8 with the flag", [utf8("报表/"), utf8("报表/月度汇总.txt")], [], True),
        ]
        for what, extra, options, flag in cases:
            with self.subTest(what):
                code, text, written = run(self.archive(extra, flag), *options)
                self.assertEqual(code, 0, text)
                self.assertTrue(written)


if __name__ == "__main__":
    unittest.main()
