#!/usr/bin/python3
"""Reads an .xls file with xlrd, an independent reader, and prints what it
holds as JSON: the sheet names and, for the first sheet, its size, every
cell as text and every cell's type as xlrd names it ("text", "empty", ...)."""
import json
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1])
    sheet = book.sheet_by_index(0)
    rows = [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)]
            for r in range(sheet.nrows)]
    types = [[xlrd.sheet.ctype_text.get(sheet.cell_type(r, c), "unknown")
              for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    json.dump({"sheets": book.sheet_names(), "nrows": sheet.nrows,
               "ncols": sheet.ncols, "rows": rows, "types": types},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
