"""Prints what a spreadsheet reader finds in a workbook, for WorkbookWriterTest.

One line for each cell with a value, its openpyxl data type and its text as
UTF-8 in hex (numbers as Python writes them); lines for bold cells, filled
cells, comments, the frozen pane and column widths. Text is decoded from the
file format's _xHHHH_ escapes as spreadsheets decode it, which openpyxl leaves
to its caller for inline strings. Then each comment's text once more as the
readers that take it from its runs alone find it ("runs" lines).
"""
import sys
import zipfile
from xml.etree import ElementTree

import openpyxl
from openpyxl.utils.cell import coordinate_to_tuple
from openpyxl.utils.escape import unescape

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def hexed(text):
    return unescape(text).encode("utf-8").hex()


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[0]
    print("sheets", len(book.worksheets))
    print("freeze", sheet.freeze_panes)
    for letter, dimension in sorted(sheet.column_dimensions.items()):
        print("width", letter, dimension.width)
    for row in sheet.iter_rows():
        for cell in row:
            where = f"{cell.row - 1} {cell.column - 1}"
            if cell.value is not None:
                value = cell.value
                text = repr(value) if isinstance(value, (int, float)) else hexed(str(value))
                print("cell", where, cell.data_type, type(value).__name__, text)
                if cell.data_type == "n":
                    print("format", where, cell.number_format)
            if cell.font is not None and cell.font.b:
                print("bold", where)
            if cell.fill is not None and cell.fill.fill_type == "solid":
                print("fill", where)
            if cell.comment is not None:
                print("comment", where, hexed(cell.comment.text))
    with zipfile.ZipFile(sys.argv[1]) as package:
        for name in package.namelist():
            if not (name.startswith("xl/comments") and name.endswith(".xml")):
                continue
            for comment in ElementTree.fromstring(package.read(name)).iter(MAIN + "comment"):
                row, col = coordinate_to_tuple(comment.get("ref"))
                text = "".join(t.text or "" for t in comment.findall(f"{MAIN}text/{MAIN}r/{MAIN}t"))
                print("runs", row - 1, col - 1, hexed(text))


if __name__ == "__main__":
    main()
