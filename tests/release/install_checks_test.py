#!/usr/bin/env python3
"""install_checks_test.py CHECK_INSTALL DRIVER.msi -- the release kit's
installation checks (scripts/release/check_install.py) against a small laid-out
Wine prefix: a faithful installation passes every check, and each fault the
checks are there for is reported as a failure naming what is wrong."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

CHECK, DRIVER = sys.argv[1], sys.argv[2]
PROGRAM_FOLDER = "C:\\Program Files\\PelmoraSystem\\"
DATABASE_FOLDER = PROGRAM_FOLDER + "mysql\\"
COMPONENTS = ["barcodex.ocx", "BarCode.dll", "gregn50.dll", "ReportX.ocx"]
PROGRAM = {"Pelmora_System.exe": b"MZ program", "Orvane_Uninstall.exe": b"MZ uninstaller", "报表/": None,
           "报表/月报.grf": b"report", **{c: b"MZ " + c.encode() for c in COMPONENTS}}
DATABASE = {"bin/": None, "bin/mysqld.exe": b"MZ server"}


def reg_escape(text):
    return "".join(c if ord(c) < 128 else "\\x%04x" % ord(c) for c in text.replace("\\", "\\\\"))


class Prefix:
    def __init__(self, root):
        self.root = root
        self.system = {}
        os.makedirs(os.path.join(root, "drive_c", "windows"), exist_ok=True)
        os.makedirs(os.path.join(root, "drive_c", "users", "me", "Desktop"), exist_ok=True)
        self.save()

    def path(self, windows):
        return os.path.join(self.root, "drive_c", windows[3:].replace("\\", "/"))

    def write(self, windows, data):
        os.makedirs(os.path.dirname(self.path(windows)), exist_ok=True)
        with open(self.path(windows), "wb") as f:
            f.write(data)

    def save(self):
        with open(os.path.join(self.root, "system.reg"), "w", encoding="utf-8") as f:
            f.write("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n")
            for key, values in self.system.items():
                f.write("[%s] 1700000000\n#time=1d\n" % reg_escape(key))
                for name, value in values.items():
                    f.write('%s="%s"\n' % ("@" if name == "" else '"%s"' % reg_escape(name), reg_escape(value)))
                f.write("\n")
        with open(os.path.join(self.root, "user.reg"), "w", encoding="utf-8") as f:
            f.write("WINE REGISTRY Version 2\n")


def make_zip(path, entries):
    """An archive with GBK names, as the normalised payloads hold them: written
    by zipfile (UTF-8 names), stored as GBK by the kit's normaliser."""
    with zipfile.ZipFile(path + ".utf8", "w") as z:
        for name, data in entries.items():
            z.writestr(name, data or b"")
    subprocess.run([sys.executable, os.path.join(os.path.dirname(CHECK), "normalise_zip.py"), path + ".utf8", path],
                   capture_output=True, check=True)


def run(*args):
    out = subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True, check=True).stdout
    return {line.split("\t")[0]: line.split("\t")[1:] for line in out.splitlines()}


class InstallChecks(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.prefix = Prefix(os.path.join(self.dir, "prefix"))
        self.program_zip = os.path.join(self.dir, "program.zip")
        self.database_zip = os.path.join(self.dir, "database.zip")
        make_zip(self.program_zip, PROGRAM)
        make_zip(self.database_zip, DATABASE)
        # Keys a fresh prefix has: the list of installed programs, the classes.
        self.prefix.system = {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall": {},
                              "Software\\Classes\\CLSID": {}}
        self.prefix.save()
        self.before = os.path.join(self.dir, "before.json")
        run("snapshot", self.prefix.root, self.before)
        # A faithful installation.
        records = [(1, PROGRAM_FOLDER, 5)]
        for folder, entries in ((PROGRAM_FOLDER, PROGRAM), (DATABASE_FOLDER, DATABASE)):
            for name, data in entries.items():
                windows = folder + name.replace("/", "\\")
                if data is None:
                    os.makedirs(self.prefix.path(windows), exist_ok=True)
                else:
                    self.prefix.write(windows, data)
                records.append((len(records) + 1, windows.rstrip("\\"), 0))
        link = "C:\\users\\me\\Desktop\\\\Pelmora.lnk"
        self.prefix.write(link.replace("\\\\", "\\"), b"L\0\0\0" + (PROGRAM_FOLDER + "Pelmora_System.exe").encode("gbk"))
        records.append((len(records), link, 0))
        self.dump = os.path.join(self.dir, "dump.txt")
        with open(self.dump, "wb") as f:
            f.write(b"file: x\nserial\tID\tPath\tKind\n")
            for n, (ident, path, kind) in enumerate(records):
                f.write(("%d\t%d\t%s\t%d\n" % (n + 1, ident, path, kind)).encode("gbk"))
        for n, c in enumerate(COMPONENTS):
            self.prefix.system["Software\\Classes\\CLSID\\{%d}\\InprocServer32" % n] = {"": PROGRAM_FOLDER + c}
        self.prefix.system["Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanePelmora"] = {
            "DisplayName": "Pelmora 收银管理系统", "DisplayVersion": "1.2.3",
            "UninstallString": '"%sOrvane_Uninstall.exe"' % PROGRAM_FOLDER}
        code = subprocess.run(["msiinfo", "export", DRIVER, "Property"], capture_output=True, text=True).stdout
        code = [l.split("\t")[1] for l in code.splitlines() if l.startswith("ProductCode\t")][0]
        self.driver_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + code
        self.prefix.system[self.driver_key] = {"DisplayName": "driver"}
        self.prefix.save()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def installed(self):
        return run("installed", "t", self.prefix.root, self.program_zip, self.database_zip, DRIVER, "1.2.3",
                   PROGRAM_FOLDER, DATABASE_FOLDER, self.dump)

    def assertFails(self, results, check, why):
        self.assertEqual(results[check][0], "fail", results[check])
        self.assertIn(why, results[check][1])

    def test_a_faithful_installation_passes_every_check(self):
        results = self.installed()
        self.assertEqual(len(results), 7, results)
        for name, (status, reason) in results.items():
            self.assertEqual(status, "pass", (name, reason))

    def test_a_crash_keeps_the_checks_made_before_it(self):
        # The checks stream out as they are made: a crash half-way (here
        # before the shortcuts) leaves the rows before it and a non-zero exit
        # code, from which the kit names the rest as not run.
        done = subprocess.run([sys.executable, CHECK, "installed", "t", self.prefix.root, self.program_zip,
                               self.database_zip, DRIVER, "1.2.3", PROGRAM_FOLDER, DATABASE_FOLDER, self.dump],
                              capture_output=True, text=True, env=dict(os.environ, RELEASE_TEST_CRASH_AT="t: shortcuts"))
        self.assertNotEqual(done.returncode, 0, done.stdout)
        self.assertIn("RELEASE_TEST_CRASH_AT", done.stderr)
        rows = [line.split("\t")[:2] for line in done.stdout.splitlines()]
        self.assertEqual(rows, [["t: program files", "pass"], ["t: database files", "pass"],
                                ["t: uninstall.log records", "pass"]])

    def test_each_fault_is_named(self):
        # A file whose bytes differ, a missing database folder, a component not
        # registered, another version in the entry, the driver not installed.
        self.prefix.write(PROGRAM_FOLDER + "报表\\月报.grf", b"repork")
        shutil.rmtree(self.prefix.path(DATABASE_FOLDER + "bin"))
        del self.prefix.system["Software\\Classes\\CLSID\\{2}\\InprocServer32"]
        self.prefix.system["Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanePelmora"][
            "DisplayVersion"] = "1.0.0"
        del self.prefix.system[self.driver_key]
        self.prefix.save()
        os.remove(self.prefix.path("C:\\users\\me\\Desktop\\Pelmora.lnk"))
        results = self.installed()
        self.assertFails(results, "t: program files", "报表/月报.grf: 6 bytes differ")
        self.assertFails(results, "t: database files", "folder bin/ missing")
        self.assertFails(results, "t: uninstall.log records", "Pelmora.lnk, which is not there")
        self.assertFails(results, "t: four registrations", "not registered: gregn50.dll")
        self.assertFails(results, "t: Programs and Features entry", "DisplayVersion is '1.0.0', not '1.2.3'")
        self.assertFails(results, "t: driver package", "is not installed")

    def test_what_the_uninstaller_leaves_is_named_the_driver_aside(self):
        # Everything removed but one file and the entry; the driver stays.
        shutil.rmtree(self.prefix.path(DATABASE_FOLDER))
        for name in PROGRAM:
            if PROGRAM[name] is not None and name != "Orvane_Uninstall.exe":
                os.remove(self.prefix.path(PROGRAM_FOLDER + name.replace("/", "\\")))
        os.rmdir(self.prefix.path(PROGRAM_FOLDER + "报表"))
        os.remove(self.prefix.path("C:\\users\\me\\Desktop\\Pelmora.lnk"))
        self.prefix.write("C:\\Program Files\\Orvane Demo ODBC 5.1\\odbcdemo5.dll", b"MZ driver")
        self.prefix.system = {k: v for k, v in self.prefix.system.items() if "InprocServer32" not in k}
        self.prefix.save()
        results = run("removed", "t", self.prefix.root, self.before, DRIVER)
        self.assertFails(results, "t: files as before", "left behind: Program Files/PelmoraSystem/Orvane_Uninstall.exe")
        self.assertNotIn("ODBC", results["t: files as before"][1])
        self.assertFails(results, "t: registry as before", "Uninstall\\OrvanePelmora")
        self.assertNotIn(self.driver_key.split("\\")[-1], results["t: registry as before"][1])
        # And once the uninstaller has finished its job, the machine is as before.
        shutil.rmtree(self.prefix.path(PROGRAM_FOLDER))
        del self.prefix.system["Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanePelmora"]
        self.prefix.save()
        results = run("removed", "t", self.prefix.root, self.before, DRIVER)
        self.assertEqual([r[0] for r in results.values()], ["pass", "pass"], results)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
