#!/usr/bin/env python3
"""velkor-catalogue's csv and tsv read back as spreadsheets' importers and
scripts read them, with Python's csv module: every hostile cell comes back
as the catalogue holds it, and with --excel guarded exactly where a
spreadsheet would run it as a formula.

    read_back_cells.py PROGRAM
"""
import csv
import io
import subprocess
import sys
import tempfile
import os

# (catalogue cell, cell as --excel writes it); None: unchanged.
CELLS = [
    ("=1+1", "'=1+1"),
    ("+1", None),  # a number to a spreadsheet, not a formula
    ("@SUM(1)", "'@SUM(1)"),
    ("  =1+1", "'  =1+1"),  # a spreadsheet that trims spaces would run it
    ("\t=1", "'\t=1"),
    ("\r=1", "'\r=1"),
    ("\n@x", "'\n@x"),
    ("-x", "'-x"),
    ("-", None),  # the list's "-" of a missing value
    ("-1.5", None),
    ("-1e3", None),
    (" -2.5E+2 ", None),
    ("-.5", None),
    ("-1e", "'-1e"),  # no number without the exponent's digits
    ("--1", "'--1"),
    ("-1.2.3", "'-1.2.3"),
    ("+", "'+"),
    (" - ", None),  # the list's "-" with spaces: no formula either
    ("0012", None),
    ("12345678901234567890", None),
    ("'x", "''x"),  # one leading ' off every cell gives the text back
    ("乤a", None),  # 乤 is 81 61: a letter as its trail byte
    ("癮", None),  # B0 61
    ("a,b", None),
    ("back\\slash", None),
]
# Quotes end a pasture name, so these stand in the ID, which runs to a comma.
QUOTED_IDS = ['say "hi"', '"', '"7"']


def record(item_id, name):
    return ('{"itemId":%s,"itemName":"%s","itemDesc":"s","itemType":101,'
            '"itemValidTime":0,"price":1,"exp":1,"level":1}' % (item_id, name))


def catalogue():
    records = [record(i + 1, cell) for i, (cell, _) in enumerate(CELLS)]
    records += [record(item_id, "q") for item_id in QUOTED_IDS]
    return ("[" + ",".join(records) + "]").encode("gbk")


def expected(excel):
    rows = [[str(i + 1), cell if not excel or guarded is None else guarded]
            for i, (cell, guarded) in enumerate(CELLS)]
    rows += [[item_id, "q"] for item_id in QUOTED_IDS]
    return rows


def run(program, path, *options):
    result = subprocess.run([program, "pasture", path, *options], capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit("%s %s: exit %d: %s" % (program, " ".join(options), result.returncode,
                                         result.stderr.decode("utf-8", "replace")))
    return result.stdout


def unescape_tsv(cell):
    out = []
    i = 0
    while i < len(cell):
        if cell[i] == "\\" and i + 1 < len(cell):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[cell[i + 1]])
            i += 2
        else:
            out.append(cell[i])
            i += 1
    return "".join(out)


def read_csv(data, excel):
    text = data.decode("utf-8")
    if excel != text.startswith("\ufeff"):
        sys.exit("csv: byte-order mark %s" % ("missing" if excel else "unasked for"))
    return list(csv.reader(io.StringIO(text.lstrip("\ufeff"), newline="")))


def read_tsv(data, excel):
    text = data.decode("utf-8")
    if excel != text.startswith("\ufeff"):
        sys.exit("tsv: byte-order mark %s" % ("missing" if excel else "unasked for"))
    rows = csv.reader(io.StringIO(text.lstrip("\ufeff"), newline=""), delimiter="\t",
                      quoting=csv.QUOTE_NONE)
    return [[unescape_tsv(cell) for cell in row] for row in rows]


def main():
    program = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "hostile.txt")
        with open(path, "wb") as out:
            out.write(catalogue())
        for name, reader, options in [
                ("csv", read_csv, ["--format", "csv"]),
                ("tsv", read_tsv, ["--format", "tsv"])]:
            for excel in (False, True):
                rows = reader(run(program, path, *options, *(["--excel"] if excel else [])), excel)
                header, rows = rows[0], rows[1:]
                if len(header) != 7:
                    sys.exit("%s: header %r" % (name, header))
                got = [[row[0], row[3]] for row in rows]
                want = expected(excel)
                if len(got) != len(want):
                    print("%s excel=%s: %d rows, not %d" % (name, excel, len(got), len(want)))
                    failures += 1
                for g, w in zip(got, want):
                    if g != w:
                        print("%s excel=%s: %r, not %r" % (name, excel, g, w))
                        failures += 1
    if failures:
        sys.exit(1)
    print("every cell read back as expected")


if __name__ == "__main__":
    main()
