/*
 * Loads the first worksheet of an .xlsx or .xls file into a sparse hash of typed cells, then
 * serves values and display text from it. open() checks the file header and hands off to readXlsx,
 * which unzips the workbook, follows workbook.xml and its relationships to the first sheet, and
 * decodes shared strings, styles and date serials. The other path is readXls, which walks the cell
 * grid through FreeXL. Both readers pass every cell through put(), which drops empty values and
 * grows the used range. text() later shapes stored numbers with the cell's format code via
 * formattedNumber, or with generalNumberText when the code is general or not handled.
 */
#include "SpreadsheetReader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <freexl.h>

#include <cmath>

namespace {

// Limits against damaged or hostile files: Excel's own sheet size.
constexpr int MaxRows = 1048576;
// MaxCols is also the row stride of the cell key in put, value and text, so each row owns a block
// of 16384 key slots.
constexpr int MaxCols = 16384;
// Upper bound on the unpacked size of a single zip entry (1 GiB); readZipEntry refuses a larger
// part before reading it.
constexpr quint64 MaxPartBytes = 1024ull * 1024 * 1024;

// Reads one zip entry by name, case-insensitively and with any leading slash stripped, since
// relationship targets may be absolute. *found becomes true only when the entry exists, is within
// MaxPartBytes and opens. A missing, oversized or unreadable part yields an empty array with
// *found false, so callers can tell an absent part from a present empty one.
QByteArray readZipEntry(QuaZip &zip, const QString &name, bool *found = nullptr)
{
    QString entry = name;
    if (entry.startsWith(QLatin1Char('/')))
        entry.remove(0, 1);
    if (found)
        *found = false;
    if (!zip.setCurrentFile(entry, QuaZip::csInsensitive))
        return QByteArray();
    // A part that unpacks to more than this is not a cashier's sheet but a damaged or hostile file.
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > MaxPartBytes)
        return QByteArray();
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray data = f.readAll();
    f.close();
    if (found)
        *found = true;
    return data;
}

// "B12" -> row 12, column 2.
bool parseRef(QStringView ref, int *row, int *col)
{
    // Letters accumulate as base-26 digits with A=1: "AA3" gives 26*1+1 = 27. The check after each
    // letter stops long letter runs early. A ref with no letters, no row number, or a row outside
    // 1..MaxRows fails and leaves *row and *col untouched.
    int i = 0, c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        ++i;
        if (c > MaxCols)
            return false;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || c < 1 || r < 1 || r > MaxRows)
        return false;
    *row = r;
    *col = c;
    return true;
}

// Text of the element the reader stands on, with the runs of rich text joined and phonetic
// guides (rPh) left out.
QString readStringItem(QXmlStreamReader &x)
{
    // The starting element's own name marks where to stop, so the same walk serves both <si> in
    // sharedStrings and <is> inside an inline cell.
    const QString end = x.name().toString();
    QString text;
    // skipDepth counts open elements inside an rPh. While it is positive, every start and end tag
    // only moves the counter, so <t> text in a phonetic guide is not added and a nested end is not
    // taken for the closing tag.
    int skipDepth = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh") || skipDepth > 0)
                ++skipDepth;
            else if (x.name() == QLatin1String("t"))
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (x.isEndElement()) {
            if (skipDepth > 0)
                --skipDepth;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// Converts a serial (whole days plus a fraction of a day) to a date and time. Values that are not
// finite, are negative or are above the upper bound give an invalid QDateTime, which dateValue
// turns back into the plain number.
QDateTime fromSerial(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return QDateTime();
    qint64 days = qint64(std::floor(serial));
    const double frac = serial - double(days);
    // In the 1900 system, serial 1 lands on 1900-01-01 via the 1899-12-31 base, and serial 61
    // lands on 1900-03-01 via the 1899-12-30 base. The base shifts by one day to absorb the
    // phantom leap day.
    QDate base;
    if (date1904) {
        base = QDate(1904, 1, 1);
    } else {
        // Serial 60 is the 29 February 1900 that never was; later serials count from 1899-12-30.
        base = days >= 60 ? QDate(1899, 12, 30) : QDate(1899, 12, 31);
        if (days == 60)
            days = 59;
    }
    // The fraction becomes milliseconds. Rounding can reach a full day when the fraction is just
    // under 1; that rolls into the next date instead of giving an invalid 24:00 time.
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000) {
        ++days;
        ms = 0;
    }
    // Round to whole seconds as a cell shows them.
    ms = (ms + 500) / 1000 * 1000;
    // Rounding to seconds can also cross midnight: 23:59:59.6 becomes 86400000 ms and carries to
    // the next day at 00:00:00.
    if (ms >= 86400000) {
        ++days;
        ms = 0;
    }
    return QDateTime(base.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Chooses the type a date-styled number becomes. The format shows a date when it has d, y or e, or
// an m without h or s (m then means month, not minute). A time-only format with a serial under 1
// gives a QTime, e.g. "h:mm" with 0.75 gives 18:00. A result at exactly midnight gives a QDate,
// e.g. "yyyy-mm-dd" with 45000; anything else gives a QDateTime.
QVariant dateValue(double serial, bool date1904, const QString &code)
{
    const QDateTime dt = fromSerial(serial, date1904);
    // Out-of-range serials stay numbers rather than being dropped.
    if (!dt.isValid())
        return serial;
    QString c = code.toLower();
    const bool hasDate = c.contains(QLatin1Char('d')) || c.contains(QLatin1Char('y')) || c.contains(QLatin1Char('e'))
                         || (c.contains(QLatin1Char('m')) && !c.contains(QLatin1Char('h')) && !c.contains(QLatin1Char('s')));
    if (!hasDate && serial < 1)
        return dt.time();
    if (dt.time() == QTime(0, 0))
        return dt.date();
    return dt;
}

// Format codes for the built-in ids this reader shapes; any other id maps to an empty code, which
// formattedNumber treats as general. readXlsx uses this only when styles.xml does not define the
// id itself.
QString builtinFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 14: return QStringLiteral("yyyy-mm-dd");
    case 22: return QStringLiteral("yyyy-mm-dd hh:mm");
    case 37: case 38: return QStringLiteral("#,##0");
    case 39: case 40: return QStringLiteral("#,##0.00");
    default: return QString();
    }
}

// The number as the first section of a format shows it (decimals, grouping, percent); general form
// for formats this reader does not shape.
QString formattedNumber(double v, const QString &code)
{
    // Empty, "General" and "@" codes go straight to general form.
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || code == QLatin1String("@"))
        return SpreadsheetReader::generalNumberText(v);
    QString section = code;
    // The second section, when present, serves negative values. Zero never selects a later
    // section, so a zero uses the first one.
    const QStringList sections = code.split(QLatin1Char(';'));
    if (v < 0 && sections.size() > 1)
        section = sections[1];
    else
        section = sections[0];
    // Drop quoted literals, escapes and bracketed colour/locale parts.
    QString plain;
    bool quoted = false;
    int bracket = 0;
    // Backslash, _ and * each consume the following character too (escaped literal, padding width,
    // fill character), so "_)" adds nothing. Bracket depth hides parts such as [Red].
    for (int i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (ch == QLatin1Char('"')) { quoted = !quoted; continue; }
        if (quoted) continue;
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) { ++i; continue; }
        if (ch == QLatin1Char('[')) { ++bracket; continue; }
        if (ch == QLatin1Char(']')) { --bracket; continue; }
        if (bracket == 0) plain += ch;
    }
    // A section without a 0 or # placeholder has no digits to shape, and scientific codes are not
    // shaped either; both fall back to general form.
    if (!plain.contains(QLatin1Char('0')) && !plain.contains(QLatin1Char('#')))
        return SpreadsheetReader::generalNumberText(v);
    if (plain.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return SpreadsheetReader::generalNumberText(v);
    const bool percent = plain.contains(QLatin1Char('%'));
    const bool group = plain.contains(QLatin1Char(','));
    int decimals = 0;
    // Decimals are the placeholders right after the first dot: "#,##0.00" and "0.0#" both give 2,
    // and a code without a dot gives 0.
    const int dot = plain.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        for (int i = dot + 1; i < plain.size() && (plain[i] == QLatin1Char('0') || plain[i] == QLatin1Char('#')); ++i)
            ++decimals;
    }
    // Example: "0.0%" with 0.125 scales to 12.5 and prints "12.5%".
    double x = percent ? v * 100 : v;
    // A negative section shows the magnitude with its own sign decoration.
    const bool explicitNegSection = v < 0 && sections.size() > 1;
    if (explicitNegSection)
        x = std::fabs(x);
    // The C locale omits group separators by default; resetting its options turns them on and
    // keeps '.' as the decimal point, so 1234.5 with "#,##0.00" prints "1,234.50".
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = group ? grouped.toString(x, 'f', decimals) : QString::number(x, 'f', decimals);
    // Worked: -1234.5 with "#,##0.00;(#,##0.00)" takes the second section, formats the magnitude
    // as "1,234.50" and wraps it as "(1,234.50)". The minus is checked first, so a section with
    // both gets only the minus. A negative value under a single-section code keeps the sign from
    // the number formatting.
    if (explicitNegSection && plain.contains(QLatin1Char('-')))
        text.prepend(QLatin1Char('-'));
    else if (explicitNegSection && plain.contains(QLatin1Char('(')))
        text = QLatin1Char('(') + text + QLatin1Char(')');
    if (percent)
        text += QLatin1Char('%');
    return text;
}

} // namespace

// Decides whether a style shows a date or time. Built-in ids in the listed ranges are dates
// whatever their code. Otherwise only the first section is scanned, skipping quoted text and
// escaped characters, and any d, y, m, h or s outside brackets marks a date. So "yyyy-mm-dd" and
// "h:mm" are dates, while "0.00" and "[Red]#,##0" are not.
bool SpreadsheetReader::isDateFormat(int numFmtId, const QString &formatCode)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (formatCode.isEmpty() || formatCode.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    bool quoted = false;
    int bracket = 0;
    const QString first = formatCode.section(QLatin1Char(';'), 0, 0);
    for (int i = 0; i < first.size(); ++i) {
        const QChar ch = first[i];
        if (ch == QLatin1Char('"')) { quoted = !quoted; continue; }
        if (quoted) continue;
        if (ch == QLatin1Char('\\')) { ++i; continue; }
        if (ch == QLatin1Char('[')) {
            // Elapsed time ([h], [mm], [ss]) is a time; colours and locales are not.
            const int close = first.indexOf(QLatin1Char(']'), i);
            const QString inner = first.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()
                && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s')))
                return true;
            ++bracket;
            continue;
        }
        if (ch == QLatin1Char(']')) { --bracket; continue; }
        if (bracket > 0) continue;
        const char16_t c = ch.toLower().unicode();
        if (c == u'd' || c == u'y' || c == u'm' || c == u'h' || c == u's')
            return true;
    }
    return false;
}

// Renders a number as a general-format cell does. Non-finite values give an empty string, and
// whole numbers under 1e15 print as integers ("12"). Others print with 15 significant digits, then
// trailing zeros and a bare dot are trimmed. Example: 1234.5 has a log10 floor of 3, so 11
// decimals give "1234.50000000000" and then "1234.5".
QString SpreadsheetReader::generalNumberText(double v)
{
    if (!std::isfinite(v))
        return QString();
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', std::max(0, 15 - 1 - int(std::floor(std::log10(std::fabs(v))))));
    // Magnitudes of 1e15 and above, or below 1e-9, switch to 'g' with 15 significant digits. The
    // trimming below is skipped when that form has an exponent.
    if (std::fabs(v) >= 1e15 || std::fabs(v) < 1e-9)
        s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Clears the cells and the used range. open calls this first and again on failure, so a failed
// open leaves the reader empty rather than half-filled.
void SpreadsheetReader::close()
{
    m_cells.clear();
    m_rows = m_cols = 0;
}

// Stores one cell under the key (row-1)*MaxCols+(col-1); B12 becomes 11*16384+1. Positions outside
// the sheet limits, invalid values and empty strings are dropped, so rowCount and columnCount
// reach only the furthest stored cell. A later put at the same position replaces the earlier cell.
void SpreadsheetReader::put(int row, int col, const QVariant &value, const QString &numFormat)
{
    if (row < 1 || col < 1 || row > MaxRows || col > MaxCols)
        return;
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return;
    m_cells.insert(qint64(row - 1) * MaxCols + (col - 1), Cell{value, numFormat});
    m_rows = std::max(m_rows, row);
    m_cols = std::max(m_cols, col);
}

// Positions beyond the used range are answered without a lookup; cells inside it that were never
// stored give an invalid QVariant.
QVariant SpreadsheetReader::value(int row, int col) const
{
    if (row < 1 || col < 1 || row > m_rows || col > m_cols)
        return QVariant();
    const auto it = m_cells.constFind(qint64(row - 1) * MaxCols + (col - 1));
    return it == m_cells.constEnd() ? QVariant() : it->value;
}

QString SpreadsheetReader::text(int row, int col) const
{
    if (row < 1 || col < 1 || row > m_rows || col > m_cols)
        return QString();
    const auto it = m_cells.constFind(qint64(row - 1) * MaxCols + (col - 1));
    if (it == m_cells.constEnd())
        return QString();
    const Cell &c = *it;
    // Only doubles go through the stored format code. readXls stores no code, so its numbers
    // always print in general form.
    switch (c.value.typeId()) {
    case QMetaType::Double: return formattedNumber(c.value.toDouble(), c.numFormat);
    case QMetaType::Bool: return c.value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return c.value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return c.value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return c.value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return c.value.toString();
    }
}

bool SpreadsheetReader::open(const QString &fileName, QString *error)
{
    // Clearing first means a reopened reader never mixes cells from two files.
    close();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("文件无法打开：") + fileName;
        return false;
    }
    const QByteArray head = f.read(8);
    f.close();
    bool ok = false;
    // The kind comes from the first eight bytes: a zip header goes to readXlsx and the fixed
    // legacy signature to readXls. Anything else fails with the not-a-spreadsheet reason.
    if (head.startsWith("PK"))
        ok = readXlsx(fileName, error);
    else if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        ok = readXls(fileName, error);
    else if (error)
        *error = QStringLiteral("不是电子表格文件：") + fileName;
    if (!ok)
        close();
    return ok;
}

// Reads worksheet index 0 through FreeXL. The fail lambda closes any open handle before returning
// false, so each early exit releases it.
bool SpreadsheetReader::readXls(const QString &fileName, QString *error)
{
    const void *handle = nullptr;
    const auto fail = [&](const QString &why) {
        if (handle)
            freexl_close(handle);
        if (error)
            *error = why + fileName;
        return false;
    };
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK)
        return fail(QStringLiteral("文件已损坏或无法读取："));
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("文件有密码保护，无法读取："));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return fail(QStringLiteral("文件中没有工作表："));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return fail(QStringLiteral("文件已损坏或无法读取："));
    // Rows are capped at MaxRows. Columns come from FreeXL as an unsigned short and are passed on
    // as reported; put drops any column above MaxCols.
    rows = std::min<unsigned int>(rows, MaxRows);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // A cell FreeXL cannot read is skipped rather than failing the whole sheet.
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            switch (v.type) {
            // FreeXL counts from 0 and the reader from 1. Integers are stored as doubles so text()
            // prints them like any other number.
            case FREEXL_CELL_INT: put(int(r) + 1, c + 1, double(v.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: put(int(r) + 1, c + 1, v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: put(int(r) + 1, c + 1, QString::fromUtf8(v.value.text_value)); break;
            // FreeXL delivers dates and times as text, which is parsed back into typed values.
            // Date-times at midnight become plain dates, as in the xlsx path.
            case FREEXL_CELL_DATE:
                put(int(r) + 1, c + 1, QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd")));
                break;
            case FREEXL_CELL_DATETIME: {
                const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                put(int(r) + 1, c + 1, dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt));
                break;
            }
            case FREEXL_CELL_TIME:
                put(int(r) + 1, c + 1, QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss")));
                break;
            default: break;
            }
        }
    }
    freexl_close(handle);
    return true;
}

// Decodes the first worksheet of an .xlsx package in passes over separate parts: workbook (first
// sheet and date system), relationships (sheet path), shared strings, styles, then the sheet
// itself. Only workbook.xml and the sheet part are required. Missing relationships, shared strings
// or styles leave the default path or empty tables.
bool SpreadsheetReader::readXlsx(const QString &fileName, QString *error)
{
    QuaZip zip(fileName);
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why + fileName;
        return false;
    };
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("文件已损坏或无法读取："));

    // The first worksheet: workbook.xml names the sheets in order, its relationships give the part.
    bool found = false;
    const QByteArray workbook = readZipEntry(zip, QStringLiteral("xl/workbook.xml"), &found);
    if (!found)
        return fail(QStringLiteral("不是电子表格文件："));
    QString firstRid;
    bool date1904 = false;
    {
        QXmlStreamReader x(workbook);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == QLatin1String("sheet") && firstRid.isEmpty()) {
                for (const QXmlStreamAttribute &a : x.attributes()) {
                    if (a.name() == QLatin1String("id"))
                        firstRid = a.value().toString();
                }
            }
        }
    }
    // Fallback path, used when the relationships part is missing or names no matching Id.
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    {
        QXmlStreamReader x(readZipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QLatin1String("Id")) == firstRid) {
                const QString target = x.attributes().value(QLatin1String("Target")).toString();
                // Targets are relative to xl/ unless absolute: "worksheets/sheet2.xml" becomes
                // "xl/worksheets/sheet2.xml", and "/xl/worksheets/sheet2.xml" only loses its
                // slash.
                sheetPath = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
    }

    // Shared strings in file order; a cell of type s indexes this list.
    QStringList shared;
    {
        QXmlStreamReader x(readZipEntry(zip, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared.append(readStringItem(x));
        }
    }

    // Styles: the number format of each cell style, and whether it shows a date.
    QVector<QString> styleFormat;
    // One entry per <xf> inside cellXfs, in order, so a cell's s attribute indexes both vectors
    // directly. xf elements elsewhere are skipped by the inCellXfs flag.
    QVector<bool> styleIsDate;
    {
        QHash<int, QString> custom;
        QXmlStreamReader x(readZipEntry(zip, QStringLiteral("xl/styles.xml")));
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt")) {
                    custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  x.attributes().value(QLatin1String("formatCode")).toString());
                } else if (x.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    // A custom numFmt with the same id overrides the built-in code. Lookups happen
                    // as each xf is read, so they see only numFmt elements that come earlier in
                    // the stream.
                    const QString code = custom.contains(id) ? custom.value(id) : builtinFormat(id);
                    styleFormat.append(code);
                    // isDateFormat gets only the custom code; built-in ids are judged by their id
                    // range alone.
                    styleIsDate.append(isDateFormat(id, custom.value(id)));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    const QByteArray sheet = readZipEntry(zip, sheetPath, &found);
    if (!found)
        return fail(QStringLiteral("文件中没有工作表："));
    QXmlStreamReader x(sheet);
    int row = 0, col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        // Rows and cells may omit their r reference. A row without one follows the previous row
        // and a cell without one takes the next column, while an explicit ref resets the position.
        if (x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            row = r > 0 ? r : row + 1;
            col = 0;
        } else if (x.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = x.attributes();
            int r = row, c = col + 1;
            const QStringView ref = a.value(QLatin1String("r"));
            // A cell whose ref does not parse is skipped.
            if (!ref.isEmpty() && !parseRef(ref, &r, &c))
                continue;
            col = c;
            const QString t = a.value(QLatin1String("t")).toString();
            // A missing s reads as 0, the first cellXfs entry.
            const int s = a.value(QLatin1String("s")).toInt();
            QString v, inlineText;
            bool hasInline = false;
            // Reads the cell's children up to </c>. <v> holds the raw value and <is> an inline
            // string; anything else, such as a formula, is skipped whole, so only the cached value
            // of a formula is kept.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) {
                        v = x.readElementText();
                    } else if (x.name() == QLatin1String("is")) {
                        inlineText = readStringItem(x);
                        hasInline = true;
                    } else {
                        x.skipCurrentElement();
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            // Shared-string indexes outside the table store nothing.
            if (t == QLatin1String("s")) {
                bool ok = false;
                const int i = v.toInt(&ok);
                if (ok && i >= 0 && i < shared.size())
                    put(r, c, shared[i]);
            } else if (t == QLatin1String("inlineStr") || hasInline) {
                put(r, c, inlineText);
            } else if (t == QLatin1String("str") || t == QLatin1String("e")) {
                put(r, c, v);
            } else if (t == QLatin1String("b")) {
                // A boolean is true only for "1"; an empty <v> stores nothing.
                if (!v.isEmpty())
                    put(r, c, v.trimmed() == QLatin1String("1"));
            } else if (t == QLatin1String("d")) {
                // ISO date cells keep their type, and midnight values become QDate. Text that is
                // not a valid ISO date is stored as given.
                const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
                put(r, c, dt.isValid() ? (dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt)) : QVariant(v));
            } else if (!v.isEmpty()) {
                // Untyped cells: non-numeric text is kept as text, and date-styled numbers go
                // through dateValue with the workbook's date system. Other numbers keep their
                // style's format code for text().
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok) {
                    put(r, c, v);
                } else if (s >= 0 && s < styleIsDate.size() && styleIsDate[s]) {
                    put(r, c, dateValue(d, date1904, styleFormat[s]));
                } else {
                    put(r, c, d, s >= 0 && s < styleFormat.size() ? styleFormat[s] : QString());
                }
            }
        }
    }
    // A parse error anywhere in the sheet fails the whole read, and open then clears what was
    // already stored.
    if (x.hasError())
        return fail(QStringLiteral("文件已损坏或无法读取："));
    return true;
}
