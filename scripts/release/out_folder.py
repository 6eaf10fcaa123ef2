#!/usr/bin/env python3
"""out_folder.py -- the release kit's hold on its --out folder.

    out_folder.py claim OUT
        OUT must be missing, empty, or hold a previous release of the kit (its
        marker file, .orvane-release-kit, lists what that release wrote).
        The files the marker lists are deleted, then the folders it lists
        that are empty now; nothing else. A listed path that is not a plain
        relative path, or that reaches through a link, is left alone. Exit
        0 when OUT may be used, 3 (with the reason on stderr) when it may not.
    out_folder.py record OUT PATH...
        writes the marker: this is a release of the kit, and it wrote the
        PATHs (relative to OUT; every file and folder under a folder PATH is
        listed as well, deepest last).

The marker is written first thing (claim) and again when the report is
written, so that a run that stops half-way still leaves a folder the next run
can take back.
"""
import os
import stat
import sys

MARKER = ".orvane-release-kit"
HEADER = "# OrvanePelmora release kit output; the paths below were written by it\n"


def is_plain_relative(path):
    parts = path.split("/")
    return bool(path) and not path.startswith("/") and all(p not in ("", ".", "..") for p in parts)


def reaches_through_link(out, path):
    """True when a folder above PATH (inside OUT) is a link or not a folder."""
    here = out
    for part in path.split("/")[:-1]:
        here = os.path.join(here, part)
        try:
            st = os.lstat(here)
        except FileNotFoundError:
            return False
        if not stat.S_ISDIR(st.st_mode):
            return True
    return False


def read_marker(out):
    marker = os.path.join(out, MARKER)
    try:
        st = os.lstat(marker)
    except FileNotFoundError:
        return None
    if not stat.S_ISREG(st.st_mode):
        return None
    with open(marker, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().splitlines()
    if not lines or lines[0] + "\n" != HEADER:
        return None
    return [l for l in lines[1:] if l]


def claim(out):
    if not os.path.lexists(out):
        os.makedirs(out)
        return 0
    if os.path.islink(out) or not os.path.isdir(out):
        print("release: --out %s is not a folder" % out, file=sys.stderr)
        return 3
    present = os.listdir(out)
    if not present:
        return 0
    listed = read_marker(out)
    if listed is None:
        print("release: --out %s is neither empty nor a previous release of this kit (no %s in it); "
              "nothing in it was touched: give an empty or new folder" % (out, MARKER), file=sys.stderr)
        return 3
    files = [p for p in listed if p.startswith("file ")]
    folders = [p for p in listed if p.startswith("folder ")]
    for line in files:
        path = line[5:]
        if not is_plain_relative(path) or reaches_through_link(out, path):
            continue
        full = os.path.join(out, path)
        try:
            if not stat.S_ISDIR(os.lstat(full).st_mode):
                os.unlink(full)
        except FileNotFoundError:
            pass
    for line in sorted(folders, key=lambda l: l.count("/"), reverse=True):
        path = line[7:]
        if not is_plain_relative(path) or reaches_through_link(out, path):
            continue
        try:
            os.rmdir(os.path.join(out, path))
        except OSError:
            pass  # not empty (something not ours is in it), or gone
    return 0


def record(out, paths):
    lines = []
    for path in paths:
        full = os.path.join(out, path)
        if os.path.islink(full) or not os.path.isdir(full):
            if os.path.lexists(full):
                lines.append("file " + path)
            continue
        lines.append("folder " + path)
        for folder, dirs, names in os.walk(full):
            rel = os.path.relpath(folder, out)
            for d in sorted(dirs):
                if os.path.islink(os.path.join(folder, d)):
                    lines.append("file %s/%s" % (rel, d))
                else:
                    lines.append("folder %s/%s" % (rel, d))
            for n in sorted(names):
                lines.append("file %s/%s" % (rel, n))
    marker = os.path.join(out, MARKER)
    with open(marker + ".new", "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(HEADER + "".join(l + "\n" for l in lines))
    os.replace(marker + ".new", marker)
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "claim":
        return claim(argv[2])
    if len(argv) >= 3 and argv[1] == "record":
        return record(argv[2], argv[3:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
