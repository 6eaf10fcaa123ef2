#!/usr/bin/env python3
"""database_files.py FOLDER MB [SEED]

Writes about MB megabytes of database-like files into FOLDER (made if
missing), for the large-payload benchmark (bench/large/run.sh): a data folder
as a database server keeps it, tables as files of 16 KB pages, each page a
small header, rows and the free space left zero at its end:

  data/ibdata1                  system tablespace: 1/8 of its pages used, the
                                rest zero
  data/ib_logfile0, ib_logfile1 redo logs: their first 1/16 written, the rest
                                zero
  data/shop/<table>.ibd         the tables: rows of an id, a transaction
                                number, a pointer, a customer name from a
                                list of a few hundred with a number, an amount,
                                a date and a status, each page about 7/8 full

Sequential ids and dates, repeated names and zero space compress the way
real table files do; the random fields keep them from compressing to
nothing. The bytes depend only on MB and SEED.
"""
import os
import random
import struct
import sys

PAGE = 16384


def table_page(rng, space, number, first_id, names, statuses):
    rows = []
    used = 38
    row_id = first_id
    while used < PAGE * 7 // 8:
        name = names[rng.randrange(len(names))] + b" %d" % rng.randrange(10000)
        row = struct.pack(">5sIHI7s", b"\x00\x00\x10\x00\x00", row_id, 0, (row_id // 7) & 0xFFFFFFFF,
                          rng.randbytes(7))
        row += name.ljust(40, b" ")
        row += struct.pack(">qI", rng.randrange(-10**9, 10**10), 20170000 + rng.randrange(80000))
        row += statuses[rng.randrange(len(statuses))]
        rows.append(row)
        used += len(row)
        row_id += 1
    header = struct.pack(">IIIIQHQI", rng.getrandbits(32), number, max(number - 1, 0), number + 1,
                         rng.getrandbits(48), 17855, 0, space)
    body = header + b"".join(rows)
    return body + bytes(PAGE - 8 - len(body)) + rng.randbytes(8), row_id


def mostly_zero(path, size, used_share, rng):
    with open(path, "wb") as f:
        written = 0
        used = int(size * used_share) // PAGE * PAGE
        while written < used:
            f.write(rng.randbytes(512) + bytes(PAGE - 512))
            written += PAGE
        f.truncate(size)


def main():
    folder, mb = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 33)
    total = mb * 1024 * 1024
    data = os.path.join(folder, "data")
    shop = os.path.join(data, "shop")
    os.makedirs(shop, exist_ok=True)
    system = total // 16 // PAGE * PAGE
    log = total // 32 // PAGE * PAGE
    mostly_zero(os.path.join(data, "ibdata1"), system, 1 / 8, rng)
    for n in range(2):
        mostly_zero(os.path.join(data, "ib_logfile%d" % n), log, 1 / 16, rng)
    names = [(b"%s %s" % (rng.choice([b"Li", b"Wang", b"Zhang", b"Liu", b"Chen", b"Yang", b"Huang", b"Zhao"]),
                          bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randrange(4, 9)))))
             for _ in range(300)]
    statuses = [b"PAID    ", b"OPEN    ", b"SHIPPED ", b"RETURNED", b"VOID    "]
    tables = ["orders", "order_items", "customers", "products", "stock", "payments", "invoices", "audit_log"]
    left = total - system - 2 * log
    per_table = left // len(tables) // PAGE * PAGE
    for space, table in enumerate(tables, start=10):
        with open(os.path.join(shop, table + ".ibd"), "wb") as f:
            row_id = 1
            for number in range(per_table // PAGE):
                page, row_id = table_page(rng, space, number, row_id, names, statuses)
                f.write(page)


main()
