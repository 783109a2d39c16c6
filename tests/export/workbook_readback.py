#!/usr/bin/env python3
"""Reads a workbook back with independent readers (openpyxl for .xlsx, xlrd for .xls) for the tests.

  workbook_readback.py PATH LIMIT   prints the sheets as JSON (see tests/export/WorkbookReadBack.h)
  workbook_readback.py --check      ends with 0 when both readers are there
"""
import sys, json, datetime

if sys.argv[1:] == ["--check"]:
    import openpyxl, xlrd  # noqa: F401
    sys.exit(0)

path, limit = sys.argv[1], int(sys.argv[2])

def date_text(d):
    d = d + datetime.timedelta(microseconds=500000)
    return "d:" + d.replace(microsecond=0).isoformat(" ")

sheets = []
if path.lower().endswith("xlsx"):
    import openpyxl
    from openpyxl.utils import get_column_letter
    book = openpyxl.load_workbook(path)
    for ws in book.worksheets:
        def value(c):
            v = c.value
            if v is None: return None
            if isinstance(v, datetime.datetime): return date_text(v)
            if isinstance(v, (int, float)): return "n:" + repr(float(v))
            return "s:" + str(v)
        def look(c):
            fill = c.fill.fgColor.rgb[-6:] if c.fill.fill_type == "solid" else ""
            border = any(s.style for s in (c.border.left, c.border.right, c.border.top, c.border.bottom))
            return "|".join(["%s %g" % (c.font.name, c.font.sz), "b" if c.font.b else "", fill, c.number_format, "border" if border else ""])
        rows = [[value(c) for c in row] for row in ws.iter_rows()]
        looks = [[look(c) for c in row] for row in ws.iter_rows(max_row=2)]
        widths = [ws.column_dimensions[get_column_letter(i + 1)].width for i in range(ws.max_column)]
        sheets.append({"name": ws.title, "rows": rows, "looks": looks, "widths": widths})
else:
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    for ws in book.sheets():
        def value(c):
            if c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK): return None
            if c.ctype == xlrd.XL_CELL_DATE: return date_text(xlrd.xldate.xldate_as_datetime(c.value, book.datemode))
            if c.ctype == xlrd.XL_CELL_NUMBER: return "n:" + repr(float(c.value))
            return "s:" + c.value
        def look(c):
            xf = book.xf_list[c.xf_index]
            font = book.font_list[xf.font_index]
            fill = ""
            if xf.background.fill_pattern == 1:
                fill = "%02X%02X%02X" % book.colour_map[xf.background.pattern_colour_index]
            b = xf.border
            border = any((b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style))
            numfmt = book.format_map[xf.format_key].format_str
            return "|".join(["%s %g" % (font.name, font.height / 20.0), "b" if font.weight >= 700 else "", fill, numfmt, "border" if border else ""])
        rows = [[value(c) for c in ws.row(r)] + [None] * (ws.ncols - ws.row_len(r)) for r in range(ws.nrows)]
        looks = [[look(c) for c in ws.row(r)] for r in range(min(2, ws.nrows))]
        widths = [ws.colinfo_map[i].width / 256.0 if i in ws.colinfo_map else None for i in range(ws.ncols)]
        sheets.append({"name": ws.name, "rows": rows, "looks": looks, "widths": widths})

for s in sheets:
    s["rowCount"] = len(s["rows"])
    if limit >= 0 and len(s["rows"]) > limit:
        s["rows"] = s["rows"][:limit] + [s["rows"][-1]]
sys.stdout.reconfigure(encoding="utf-8")
print(json.dumps({"sheets": sheets}, ensure_ascii=False))
