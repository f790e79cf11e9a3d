#!/usr/bin/env python3
"""Makes the damaged and hostile spreadsheet files read by tst_spreadsheet (standard library only).
Run once by hand in this folder; the files are kept in the repository.

- crash_open_*.xls: other.xls with one byte changed; FreeXL 1.0.6 crashes (SIGSEGV) inside
  freexl_open on each.
- damaged_*.xlsx: a shared-strings or styles part that is cut short, fails its checksum, or that a
  cell points past.
- negative_red.xlsx: a negative number in the format LibreOffice writes, #,##0.00;[Red]\\-#,##0.00.
- bomb_cells.xlsx: a sheet of a few hundred KB that unpacks to six million cells.
- bomb_string.xlsx: a shared string that unpacks to 300 MB.
"""
import zipfile
import zlib

# --- legacy .xls that crash FreeXL -------------------------------------------------------------
src = open("other.xls", "rb").read()
for name, (pos, byte) in {"crash_open_1.xls": (1959, 0xFF), "crash_open_2.xls": (2213, 0x00)}.items():
    b = bytearray(src)
    b[pos] = byte
    open(name, "wb").write(bytes(b))

# --- .xlsx -------------------------------------------------------------------------------------
CT = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""
RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="收支" sheetId="1" r:id="rId1"/></sheets></workbook>"""
WB_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""
# Style 0 general, 1 a date, 2 LibreOffice's money format with a red, escaped minus.
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00;[RED]\\-#,##0.00"/></numFmts>
<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs>
</styleSheet>"""
SHARED = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>发生日期</t></si><si><t>收入</t></si><si><t>销售回款</t></si></sst>"""


def sheet(rows):
    body = "".join('<row r="%d">%s</row>' % (r, cells) for r, cells in rows)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
            + body + "</sheetData></worksheet>")


# Row 1 headers from shared strings; row 2 a date (45356 = 2024-03-05), -5 and a text.
GOOD_SHEET = sheet([
    (1, '<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'),
    (2, '<c r="A2" s="1"><v>45356</v></c><c r="B2" s="2"><v>-5</v></c><c r="C2" t="s"><v>2</v></c>'),
    (3, '<c r="B3" s="2"><v>1234.5</v></c>'),
])


def write(name, parts, stored=()):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts.items():
            data = text.encode("utf-8") if isinstance(text, str) else text
            z.writestr(zipfile.ZipInfo(part) if part in stored else part, data,
                       zipfile.ZIP_STORED if part in stored else zipfile.ZIP_DEFLATED)


def parts(**changes):
    p = {"[Content_Types].xml": CT, "_rels/.rels": RELS, "xl/workbook.xml": WORKBOOK,
         "xl/_rels/workbook.xml.rels": WB_RELS, "xl/worksheets/sheet1.xml": GOOD_SHEET,
         "xl/sharedStrings.xml": SHARED, "xl/styles.xml": STYLES}
    for k, v in changes.items():
        p[k.replace("__", "/").replace("_xml", ".xml")] = v
    return p


write("negative_red.xlsx", parts())
write("damaged_sharedstrings_cut.xlsx", parts(xl__sharedStrings_xml=SHARED[: len(SHARED) // 2]))
write("damaged_styles_cut.xlsx", parts(xl__styles_xml=STYLES[: len(STYLES) - 40]))
write("damaged_sharedstrings_index.xlsx", parts(xl__worksheets__sheet1_xml=GOOD_SHEET.replace(
    '<c r="C2" t="s"><v>2</v></c>', '<c r="C2" t="s"><v>7</v></c>')))
write("damaged_styles_index.xlsx", parts(xl__worksheets__sheet1_xml=GOOD_SHEET.replace(
    '<c r="A2" s="1">', '<c r="A2" s="9">')))

# A shared-strings part stored uncompressed whose bytes no longer match its checksum.
name = "damaged_sharedstrings_crc.xlsx"
write(name, parts(), stored=("xl/sharedStrings.xml",))
b = bytearray(open(name, "rb").read())
pos = bytes(b).find("销售回款".encode("utf-8"))
b[pos] ^= 0x01
open(name, "wb").write(bytes(b))

# Six million cells without references, deflated to a few hundred KB.
row = "<row>" + "<c><v>1</v></c>" * 1000 + "</row>"
zs = zlib.compressobj(9, zlib.DEFLATED, -15)
with zipfile.ZipFile("bomb_cells.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for part, text in parts().items():
        if part != "xl/worksheets/sheet1.xml":
            z.writestr(part, text)
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
        f.write(b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
        chunk = (row * 1000).encode()
        for _ in range(6):    # 6,000 rows x 1,000 cells
            f.write(chunk)
        f.write(b"</sheetData></worksheet>")

# One shared string of 300 million characters.
with zipfile.ZipFile("bomb_string.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for part, text in parts().items():
        if part != "xl/sharedStrings.xml":
            z.writestr(part, text)
    with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as f:
        f.write(b'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                b"<si><t>\xe5\x8f\x91\xe7\x94\x9f\xe6\x97\xa5\xe6\x9c\x9f</t></si><si><t>")
        chunk = b"a" * (1 << 20)
        for _ in range(300):
            f.write(chunk)
        f.write(b"</t></si><si><t>x</t></si></sst>")
