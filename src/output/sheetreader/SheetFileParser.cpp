#include "SheetFileParser.h"

#include "DateText.h"
#include "SheetNumberFormat.h"
#include "SheetStream.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QVector>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

#include <freexl.h>

#include <cmath>
#include <functional>

namespace {

using SheetStream::MaxCols;
using SheetStream::MaxRows;

const QString Damaged = QStringLiteral("文件已损坏或无法读取：");

QString tooManyCells()
{
    return QStringLiteral("表格太大（超过%1个单元格），无法读取：").arg(SheetStream::MaxCells);
}

// One part of the package, read whole: missing (allowed for some parts) is told from damaged (an
// unpacking or checksum error), which is an error.
enum class Part { Ok, Missing, Damaged };

Part readPart(QuaZip &zip, const QString &name, QByteArray *data)
{
    data->clear();
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
        return Part::Missing;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return Part::Damaged;
    *data = f.readAll();
    f.close();
    return f.getZipError() == UNZ_OK ? Part::Ok : Part::Damaged;
}

// The worksheet part as the XML reader sees it: the first unpacking error ends the stream. Given the
// part's own device, the XML reader would wait for the rest of a stream that failed (its end never
// comes) until the time limit; here it sees the end, and the error is told afterwards.
class PartStream : public QIODevice {
public:
    explicit PartStream(QuaZipFile &part) : m_part(part) { open(QIODevice::ReadOnly); }
    bool failed() const { return m_failed; }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_failed || m_part.atEnd(); }
    qint64 bytesAvailable() const override { return m_failed ? 0 : QIODevice::bytesAvailable() + m_part.bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed)
            return -1;
        const qint64 n = m_part.read(data, maxSize);
        if (n < 0 || m_part.getZipError() != UNZ_OK) {
            m_failed = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QuaZipFile &m_part;
    bool m_failed = false;
};

// "B12" -> row 12, column 2.
bool parseRef(QStringView ref, int *row, int *col)
{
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
    const QString end = x.name().toString();
    QString text;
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

QDateTime fromSerial(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return QDateTime();
    qint64 days = qint64(std::floor(serial));
    const double frac = serial - double(days);
    QDate base;
    if (date1904) {
        base = QDate(1904, 1, 1);
    } else {
        // Serials after 60 (the 29 February 1900 that never was, see dateValue) count from 1899-12-30.
        base = days > 60 ? QDate(1899, 12, 30) : QDate(1899, 12, 31);
    }
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // Round to whole seconds as a cell shows them.
    ms = (ms + 500) / 1000 * 1000;
    if (ms >= 86400000) {
        ++days;
        ms = 0;
    }
    return QDateTime(base.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QVariant dateValue(double serial, bool date1904, const QString &code)
{
    // Serial 60 stands for 29 February 1900, a day spreadsheet programs count that never was: it goes
    // out as the text it shows, which no reading of dates takes for another day.
    if (!date1904 && serial >= 60 && serial < 61)
        return QStringLiteral("1900-02-29");
    const QDateTime dt = fromSerial(serial, date1904);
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

// Cells go out as they are read; the reader in the client keeps the last value of a cell given
// twice, as the sheet would show.
struct Sink {
    SheetStream::Writer &out;
    bool full = false;
    void put(int row, int col, const QVariant &value, const QString &numFormat = QString())
    {
        if (full || row < 1 || col < 1 || row > MaxRows || col > MaxCols)
            return;
        if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            return;
        if (!out.cell(row, col, value, numFormat))
            full = true;
    }
};

bool readXls(const QString &fileName, Sink &sink, QString *error)
{
    const void *handle = nullptr;
    const auto fail = [&](const QString &why) {
        if (handle)
            freexl_close(handle);
        *error = why + fileName;
        return false;
    };
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK)
        return fail(Damaged);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("文件有密码保护，无法读取："));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return fail(QStringLiteral("文件中没有工作表："));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return fail(Damaged);
    rows = std::min<unsigned int>(rows, MaxRows);
    for (unsigned int r = 0; r < rows && !sink.full; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            const int row = int(r) + 1, col = c + 1;
            switch (v.type) {
            case FREEXL_CELL_INT: sink.put(row, col, double(v.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: sink.put(row, col, v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: sink.put(row, col, QString::fromUtf8(v.value.text_value)); break;
            case FREEXL_CELL_DATE:
                sink.put(row, col, QDate::fromString(QString::fromLatin1(v.value.text_value), ShortDateFormat));
                break;
            case FREEXL_CELL_DATETIME: {
                const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value), DateTimeFormat);
                sink.put(row, col, dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt));
                break;
            }
            case FREEXL_CELL_TIME:
                sink.put(row, col, QTime::fromString(QString::fromLatin1(v.value.text_value), TimeFormat));
                break;
            default: break;
            }
        }
    }
    freexl_close(handle);
    if (sink.full) {
        *error = tooManyCells() + fileName;
        return false;
    }
    return true;
}

// What the package tells about its first worksheet: where it is, how it counts dates, its shared
// strings and the number format of each cell style. The readers of the parts return the error's
// beginning, empty when the part was read or may be missing.
struct Workbook {
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    bool date1904 = false;
    QStringList shared;
    QVector<QString> styleFormat;
    QVector<bool> styleIsDate;
};

// Reads the part `name` with `read` on its XML. The error's beginning when the part is damaged, or
// `missing` when it is not there.
QString readXmlPart(QuaZip &zip, const QString &name, const std::function<void(QXmlStreamReader &)> &read,
                    const QString &missing = QString())
{
    QByteArray data;
    const Part part = readPart(zip, name, &data);
    if (part != Part::Ok)
        return part == Part::Damaged ? Damaged : missing;
    QXmlStreamReader x(data);
    read(x);
    return x.hasError() ? Damaged : QString();
}

// workbook.xml names the sheets in order and how dates are counted.
QString readWorkbookPart(QuaZip &zip, Workbook &book, QString *firstRid)
{
    return readXmlPart(zip, QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader &x) {
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                book.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == QLatin1String("sheet") && firstRid->isEmpty()) {
                for (const QXmlStreamAttribute &a : x.attributes()) {
                    if (a.name() == QLatin1String("id"))
                        *firstRid = a.value().toString();
                }
            }
        }
    }, QStringLiteral("不是电子表格文件："));
}

// The workbook's relationships give the part of the first sheet.
QString readSheetPath(QuaZip &zip, const QString &firstRid, Workbook &book)
{
    return readXmlPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader &x) {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QLatin1String("Id")) == firstRid) {
                const QString target = x.attributes().value(QLatin1String("Target")).toString();
                book.sheetPath = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
    });
}

// Shared strings: a part that is there but damaged would turn every text cell blank.
QString readSharedStrings(QuaZip &zip, Workbook &book)
{
    return readXmlPart(zip, QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader &x) {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                book.shared.append(readStringItem(x));
        }
    });
}

// Styles: the number format of each cell style, and whether it shows a date. A damaged part would
// show dates as serial numbers.
QString readStyles(QuaZip &zip, Workbook &book)
{
    return readXmlPart(zip, QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader &x) {
        QHash<int, QString> custom;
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
                    book.styleFormat.append(custom.contains(id) ? custom.value(id) : SheetNumberFormat::builtin(id));
                    book.styleIsDate.append(SheetNumberFormat::isDate(id, custom.value(id)));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    });
}

// The value and the inline text of the cell element the reader stands on, read to its end.
struct CellContent {
    QString value, inlineText;
    bool hasInline = false;
};

CellContent readCellContent(QXmlStreamReader &x)
{
    CellContent cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("v")) {
                cell.value = x.readElementText();
            } else if (x.name() == QLatin1String("is")) {
                cell.inlineText = readStringItem(x);
                cell.hasInline = true;
            } else {
                x.skipCurrentElement();
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            break;
        }
    }
    return cell;
}

// Puts the cell of type t and style s; false when it points at a string the file does not hold.
bool putCell(Sink &sink, const Workbook &book, int r, int c, const QString &t, int s, const CellContent &cell)
{
    const QString &v = cell.value;
    const QString format = s >= 0 && s < book.styleFormat.size() ? book.styleFormat[s] : QString();
    if (t == QLatin1String("s")) {
        bool ok = false;
        const int i = v.toInt(&ok);
        if (!v.isEmpty() && (!ok || i < 0 || i >= book.shared.size()))
            return false;
        if (ok)
            sink.put(r, c, book.shared[i]);
    } else if (t == QLatin1String("inlineStr") || cell.hasInline) {
        sink.put(r, c, cell.inlineText);
    } else if (t == QLatin1String("str") || t == QLatin1String("e")) {
        sink.put(r, c, v);
    } else if (t == QLatin1String("b")) {
        if (!v.isEmpty())
            sink.put(r, c, v.trimmed() == QLatin1String("1"));
    } else if (t == QLatin1String("d")) {
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        sink.put(r, c, dt.isValid() ? (dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt)) : QVariant(v));
    } else if (!v.isEmpty()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            sink.put(r, c, v);
        else if (s < book.styleIsDate.size() && book.styleIsDate[s])
            sink.put(r, c, dateValue(d, book.date1904, format));
        else
            sink.put(r, c, d, format);
    }
    return true;
}

// The c element the reader stands on, in the row given; *col is the column of the cell before.
// False when the cell points at a string or style the file does not hold.
bool readCell(QXmlStreamReader &x, const Workbook &book, Sink &sink, int row, int *col)
{
    const QXmlStreamAttributes a = x.attributes();
    int r = row, c = *col + 1;
    const QStringView ref = a.value(QLatin1String("r"));
    if (!ref.isEmpty() && !parseRef(ref, &r, &c))
        return true;
    *col = c;
    const QString t = a.value(QLatin1String("t")).toString();
    // Style 0 is the default and may go without a styles part; any other must be there.
    const bool styled = a.hasAttribute(QLatin1String("s"));
    bool styleOk = true;
    const int s = styled ? a.value(QLatin1String("s")).toInt(&styleOk) : 0;
    if (!styleOk || s < 0 || (s > 0 && s >= book.styleFormat.size()))
        return false;
    return putCell(sink, book, r, c, t, s, readCellContent(x));
}

// The sheet is streamed from the package: its cells never sit in memory as one text.
QString readSheet(QuaZip &zip, const Workbook &book, Sink &sink)
{
    if (!zip.setCurrentFile(book.sheetPath, QuaZip::csInsensitive))
        return QStringLiteral("文件中没有工作表：");
    QuaZipFile sheet(&zip);
    if (!sheet.open(QIODevice::ReadOnly))
        return Damaged;
    PartStream stream(sheet);
    QXmlStreamReader x(&stream);
    bool inconsistent = false; // a cell pointing at a string or style the file does not hold
    int row = 0, col = 0;
    while (!x.atEnd() && !sink.full && !inconsistent) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            row = r > 0 ? r : row + 1;
            col = 0;
        } else if (x.name() == QLatin1String("c")) {
            inconsistent = !readCell(x, book, sink, row, &col);
        }
    }
    if (sink.full)
        return tooManyCells();
    if (inconsistent || x.hasError() || stream.failed())
        return Damaged;
    sheet.close();
    return sheet.getZipError() != UNZ_OK ? Damaged : QString();
}

bool readXlsx(const QString &fileName, Sink &sink, QString *error)
{
    QuaZip zip(fileName);
    QString why = zip.open(QuaZip::mdUnzip) ? QString() : Damaged;
    Workbook book;
    QString firstRid;
    if (why.isEmpty())
        why = readWorkbookPart(zip, book, &firstRid);
    if (why.isEmpty())
        why = readSheetPath(zip, firstRid, book);
    if (why.isEmpty())
        why = readSharedStrings(zip, book);
    if (why.isEmpty())
        why = readStyles(zip, book);
    if (why.isEmpty())
        why = readSheet(zip, book, sink);
    if (why.isEmpty())
        return true;
    *error = why + fileName;
    return false;
}

} // namespace

namespace SheetFileParser {

bool read(const QString &fileName, SheetStream::Writer &out, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件无法打开：") + fileName;
        return false;
    }
    const QByteArray head = f.read(8);
    f.close();
    Sink sink{out};
    if (head.startsWith("PK"))
        return readXlsx(fileName, sink, error);
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return readXls(fileName, sink, error);
    *error = QStringLiteral("不是电子表格文件：") + fileName;
    return false;
}

} // namespace SheetFileParser
