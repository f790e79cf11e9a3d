#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

XlsxWriter::XlsxWriter(const QString &fileName, bool streaming)
    : m_fileName(fileName)
{
    lxw_workbook_options options = {};
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    m_tmpDir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = m_tmpDir.data();
    m_book = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (m_book)
        m_sheet = workbook_add_worksheet(m_book, nullptr);
}

XlsxWriter::~XlsxWriter()
{
    close();
}

bool XlsxWriter::check(int err)
{
    if (err != LXW_NO_ERROR && m_firstError == LXW_NO_ERROR)
        m_firstError = err;
    return err == LXW_NO_ERROR;
}

void XlsxWriter::setFont(const QString &name, double size)
{
    m_fontName = name;
    m_fontSize = size;
}

lxw_format *XlsxWriter::format(const QString &numFormat, Align align)
{
    if (!m_book)
        return nullptr;
    const QString key = numFormat + QLatin1Char('\x1f') + QString::number(align) + QLatin1Char('\x1f') + m_fontName
                        + QLatin1Char('\x1f') + QString::number(m_fontSize);
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return it.value();
    lxw_format *f = workbook_add_format(m_book);
    format_set_font_name(f, m_fontName.toUtf8().constData());
    format_set_font_size(f, m_fontSize);
    if (!numFormat.isEmpty())
        format_set_num_format(f, numFormat.toUtf8().constData());
    switch (align) {
    case AlignLeft: format_set_align(f, LXW_ALIGN_LEFT); break;
    case AlignCenter: format_set_align(f, LXW_ALIGN_CENTER); break;
    case AlignRight: format_set_align(f, LXW_ALIGN_RIGHT); break;
    case AlignDefault: break;
    }
    m_formats.insert(key, f);
    return f;
}

void XlsxWriter::setColumnWidth(int first, int last, double width)
{
    if (m_sheet && first >= 1 && last >= first)
        check(worksheet_set_column(m_sheet, lxw_col_t(first - 1), lxw_col_t(last - 1), width, format(QString(), AlignDefault)));
}

void XlsxWriter::setColumnWidth(const QString &range, double width)
{
    const QStringList parts = range.split(QLatin1Char(':'));
    const int first = columnNumber(parts.value(0));
    const int last = columnNumber(parts.value(1, parts.value(0)));
    setColumnWidth(first, last, width);
}

void XlsxWriter::writeText(int row, int col, const QString &text, Align align)
{
    if (!m_sheet)
        return;
    // Excel keeps at most 32767 characters in a cell.
    check(worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), text.left(32767).toUtf8().constData(),
                                 format(QString(), align)));
}

void XlsxWriter::writeNumber(int row, int col, double value, const QString &numFormat, Align align)
{
    if (m_sheet)
        check(worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value, format(numFormat, align)));
}

void XlsxWriter::writeMoney(int row, int col, Money value, Align align)
{
    // A sheet cell holds a binary double: the decimal text of the exact amount gives the nearest one.
    writeNumber(row, col, value.toDecimalString().toDouble(), QStringLiteral("#,##0.00"), align);
}

void XlsxWriter::writeDate(int row, int col, const QDate &date, Align align)
{
    if (!m_sheet || !date.isValid())
        return;
    lxw_datetime dt = {date.year(), date.month(), date.day(), 0, 0, 0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt,
                                   format(QStringLiteral("yyyy-mm-dd"), align)));
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime &value, Align align)
{
    if (!m_sheet || !value.isValid())
        return;
    const QTime t = value.time();
    if (t == QTime(0, 0)) {
        writeDate(row, col, value.date(), align);
        return;
    }
    const QDate d = value.date();
    lxw_datetime dt = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt,
                                   format(QStringLiteral("yyyy-mm-dd hh:mm:ss"), align)));
}

void XlsxWriter::writeBool(int row, int col, bool value)
{
    if (m_sheet)
        check(worksheet_write_boolean(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value ? 1 : 0, format(QString(), AlignDefault)));
}

void XlsxWriter::writeValue(int row, int col, const QVariant &value, Align align)
{
    if (!value.isValid() || value.isNull())
        return;
    if (value.metaType() == QMetaType::fromType<Money>()) {
        writeMoney(row, col, value.value<Money>(), align);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate: writeDate(row, col, value.toDate(), align); return;
    case QMetaType::QDateTime: writeDateTime(row, col, value.toDateTime(), align); return;
    case QMetaType::Bool: writeBool(row, col, value.toBool()); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        writeNumber(row, col, value.toDouble(), QString(), align);
        return;
    default:
        writeText(row, col, value.toString(), align);
    }
}

void XlsxWriter::mergeText(const QString &range, const QString &text)
{
    if (!m_sheet)
        return;
    const QStringList parts = range.split(QLatin1Char(':'));
    const auto cell = [](const QString &ref, int *row, int *col) {
        int i = 0;
        while (i < ref.size() && ref.at(i).isLetter())
            ++i;
        *col = columnNumber(ref.left(i));
        *row = ref.mid(i).toInt();
    };
    int r1, c1, r2, c2;
    cell(parts.value(0), &r1, &c1);
    cell(parts.value(1, parts.value(0)), &r2, &c2);
    if (r1 < 1 || c1 < 1 || r2 < r1 || c2 < c1)
        return;
    check(worksheet_merge_range(m_sheet, lxw_row_t(r1 - 1), lxw_col_t(c1 - 1), lxw_row_t(r2 - 1), lxw_col_t(c2 - 1),
                                text.toUtf8().constData(), format(QString(), AlignCenter)));
}

bool XlsxWriter::close(QString *error)
{
    if (!m_book) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + m_fileName;
        return false;
    }
    const lxw_error err = workbook_close(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    if (err != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + m_fileName + QStringLiteral(" (") + QString::fromUtf8(lxw_strerror(err)) + QLatin1Char(')');
        return false;
    }
    if (m_firstError != LXW_NO_ERROR && error)
        *error = QString::fromUtf8(lxw_strerror(lxw_error(m_firstError)));
    return true;
}

QString XlsxWriter::columnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        s.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return s;
}

int XlsxWriter::columnNumber(const QString &letters)
{
    int n = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        n = n * 26 + (c - u'A' + 1);
    }
    return n;
}
