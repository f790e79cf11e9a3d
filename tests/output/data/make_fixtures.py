#!/usr/bin/env python3
"""Makes the spreadsheet fixtures read by tst_spreadsheet with two other programs' writers:
openpyxl (.xlsx, shared strings, styles, 1904 dates) and xlwt (legacy .xls).
Run once by hand (python3-openpyxl, python3-xlwt); the files are kept in the repository."""
import datetime
import openpyxl
from openpyxl.styles import Font
import xlwt

# --- other.xlsx: headers, texts, numbers, booleans, dates, 28 columns, a gap row -------------------
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "收支"
heads = ["发生日期", "收支分类", "收入", "支出", "说明", "数量", "已审核"] + ["列%d" % i for i in range(8, 29)]
for c, h in enumerate(heads, 1):
    ws.cell(row=1, column=c, value=h).font = Font(bold=True)
ws.cell(row=2, column=1, value=datetime.date(2024, 3, 5)).number_format = "yyyy-mm-dd"
ws.cell(row=2, column=2, value="销售回款")
ws.cell(row=2, column=3, value=1234.5).number_format = "#,##0.00"
ws.cell(row=2, column=5, value="含'引号\"和; DROP TABLE Balance;--")
ws.cell(row=2, column=6, value=12)
ws.cell(row=2, column=7, value=True)
ws.cell(row=2, column=28, value="最后一列")
ws.cell(row=3, column=1, value=datetime.datetime(2024, 12, 31, 8, 30, 0)).number_format = "yyyy-mm-dd hh:mm:ss"
ws.cell(row=3, column=2, value="采购付款")
ws.cell(row=3, column=4, value=-0.1).number_format = "0.00"
ws.cell(row=3, column=6, value=0.25).number_format = "0%"
ws.cell(row=3, column=7, value=False)
ws.cell(row=5, column=2, value="空行之后")
ws2 = wb.create_sheet("第二页")
ws2["A1"] = "不读"
wb.save("other.xlsx")

# --- other1904.xlsx: the 1904 date system --------------------------------------------------------
wb = openpyxl.Workbook()
wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
ws = wb.active
ws["A1"] = "日期"
ws["A2"] = datetime.date(2024, 3, 5)
ws["A2"].number_format = "yyyy/m/d"
wb.save("other1904.xlsx")

# --- other.xls: legacy BIFF8 --------------------------------------------------------------------
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("收支")
for c, h in enumerate(["发生日期", "收支分类", "收入", "说明", "数量"]):
    ws.write(0, c, h)
ws.write(1, 0, datetime.date(2024, 3, 5), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
ws.write(1, 1, "销售回款")
ws.write(1, 2, 1234.5)
ws.write(1, 3, "中文说明")
ws.write(1, 4, 12)
ws.write(2, 0, datetime.datetime(2024, 12, 31, 8, 30, 0), xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"))
ws.write(2, 1, "采购付款")
ws.write(2, 2, -0.1)
wb.add_sheet("第二页").write(0, 0, "不读")
wb.save("other.xls")
