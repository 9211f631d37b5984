"""Unpacks a zip archive with Python's zipfile, for ZipArchiveTest.

Checks every entry's checksum first (testzip), then prints the entries'
names in the central directory's order, one a line, and extracts them into
the folder given second.
"""
import sys
import zipfile


def main():
    with zipfile.ZipFile(sys.argv[1]) as archive:
        bad = archive.testzip()
        if bad is not None:
            sys.exit(f"bad checksum: {bad}")
        for info in archive.infolist():
            print(info.filename)
        archive.extractall(sys.argv[2])


if __name__ == "__main__":
    main()
