/*
 * Writes a single-sheet .xlsx through libxlsxwriter, whose functions are resolved at run time from
 * the shared library rather than linked. The constructor creates the workbook and its only
 * worksheet; every write turns the caller's 1-based row and column into libxlsxwriter's 0-based
 * ones, picks a cached cell format and records the first library error. If the library or any
 * symbol is missing, or the workbook cannot be created, no sheet exists and every write does
 * nothing, and close reports the failure. close, called at the latest by the destructor, writes
 * the file and frees the workbook.
 */
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <dlfcn.h>
#include <type_traits>

namespace {

// libxlsxwriter, loaded with its own symbol scope first (see src/stats/CMakeLists.txt): its calls
// into minizip reach the system minizip, not QuaZip's fork of it.
struct XlsxApi {
    // Each pointer has the exact type of the libxlsxwriter function it stands for, so calls
    // through it are checked against xlsxwriter.h.
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_font_name) format_set_font_name = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::worksheet_merge_range) worksheet_merge_range = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    // True only when the library opened and every symbol below resolved.
    bool ok = false;

    XlsxApi()
    {
        void *h = nullptr;
        // Sonames are tried in this order and the first that opens is used; the unversioned name
        // comes last.
        for (const char *name : {"libxlsxwriter.so.4", "libxlsxwriter.so.5", "libxlsxwriter.so.6", "libxlsxwriter.so"}) {
            // RTLD_LOCAL keeps its symbols out of the global scope; RTLD_NOW resolves them all at
            // once, so an unresolved dependency fails here rather than at a later call.
            h = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
            if (h)
                break;
        }
        if (!h)
            return;
        // ok starts true and bind clears it for any symbol dlsym cannot find; the handle is never
        // closed, so the pointers stay valid for the rest of the program.
        ok = true;
        const auto bind = [&](auto &fn, const char *sym) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, sym));
            ok = ok && fn != nullptr;
        };
        bind(workbook_new_opt, "workbook_new_opt");
        bind(workbook_add_worksheet, "workbook_add_worksheet");
        bind(workbook_add_format, "workbook_add_format");
        bind(workbook_close, "workbook_close");
        bind(format_set_font_name, "format_set_font_name");
        bind(format_set_font_size, "format_set_font_size");
        bind(format_set_num_format, "format_set_num_format");
        bind(format_set_align, "format_set_align");
        bind(worksheet_set_column, "worksheet_set_column");
        bind(worksheet_write_string, "worksheet_write_string");
        bind(worksheet_write_number, "worksheet_write_number");
        bind(worksheet_write_datetime, "worksheet_write_datetime");
        bind(worksheet_write_boolean, "worksheet_write_boolean");
        bind(worksheet_merge_range, "worksheet_merge_range");
        bind(lxw_strerror, "lxw_strerror");
    }
};

const XlsxApi &api()
{
    // Loaded once on first use; C++ builds a function-local static only once, even when several
    // threads call this.
    static const XlsxApi a;
    return a;
}

} // namespace

bool XlsxWriter::available()
{
    return api().ok;
}

XlsxWriter::XlsxWriter(const QString &fileName, bool streaming)
    : m_fileName(fileName)
{
    // Zero-initialised options keep every field not set here at the library's default.
    lxw_workbook_options options = {};
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    // ZIP64 lets the archive exceed the classic zip size limits for large exports.
    options.use_zip64 = LXW_TRUE;
    // The path bytes live in a member so the pointer put into the options stays valid while the
    // workbook uses it.
    m_tmpDir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = m_tmpDir.data();
    // Without the library the workbook stays null, isOpen is false and close returns false with
    // the could-not-write message.
    if (!api().ok)
        return;
    m_book = api().workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (m_book)
        m_sheet = api().workbook_add_worksheet(m_book, nullptr);
}

XlsxWriter::~XlsxWriter()
{
    // Writes a workbook the caller did not close; on a writer already closed, close just returns
    // false.
    close();
}

bool XlsxWriter::check(int err)
{
    // Only the first failing call is remembered; later errors do not overwrite it, and the return
    // value tells whether this call succeeded.
    if (err != LXW_NO_ERROR && m_firstError == LXW_NO_ERROR)
        m_firstError = err;
    return err == LXW_NO_ERROR;
}

void XlsxWriter::setFont(const QString &name, double size)
{
    m_fontName = name;
    m_fontSize = size;
    // The fast slots hold formats with the old font, so they are cleared; m_formats keeps its
    // entries because their keys contain the font, and the next lookup builds formats with the new
    // font.
    for (auto &row : m_fast)
        for (auto &f : row)
            f = nullptr;
}

lxw_format *XlsxWriter::format(Kind kind, Align align)
{
    // A reference into the cache, so assigning f fills the slot for this kind and alignment.
    lxw_format *&f = m_fast[kind][align];
    if (!f) {
        // Indexed by Kind: general has no number format, then money, date, and date with time.
        static const QString codes[KindCount] = {QString(), QStringLiteral("#,##0.00"), QStringLiteral("yyyy-mm-dd"),
                                                 QStringLiteral("yyyy-mm-dd hh:mm:ss")};
        f = format(codes[kind], align);
    }
    return f;
}

lxw_format *XlsxWriter::format(const QString &numFormat, Align align)
{
    if (!m_book)
        return nullptr;
    // Formats are shared by number format, alignment, font name and font size, joined with a unit
    // separator so that two combinations cannot run together into the same key; "#,##0.00",
    // AlignRight, 宋体, 10 always maps to one format.
    const QString key = numFormat + QLatin1Char('\x1f') + QString::number(align) + QLatin1Char('\x1f') + m_fontName
                        + QLatin1Char('\x1f') + QString::number(m_fontSize);
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return it.value();
    // The workbook owns the format and frees it when it is closed, which is why close only clears
    // the map.
    lxw_format *f = api().workbook_add_format(m_book);
    api().format_set_font_name(f, m_fontName.toUtf8().constData());
    api().format_set_font_size(f, m_fontSize);
    // An empty number format leaves the cell in Excel's General format.
    if (!numFormat.isEmpty())
        api().format_set_num_format(f, numFormat.toUtf8().constData());
    switch (align) {
    case AlignLeft: api().format_set_align(f, LXW_ALIGN_LEFT); break;
    case AlignCenter: api().format_set_align(f, LXW_ALIGN_CENTER); break;
    case AlignRight: api().format_set_align(f, LXW_ALIGN_RIGHT); break;
    // AlignDefault sets no alignment, leaving Excel's own choice by value type.
    case AlignDefault: break;
    }
    m_formats.insert(key, f);
    return f;
}

void XlsxWriter::setColumnWidth(int first, int last, double width)
{
    // Invalid columns, such as 0 from unreadable letters, are skipped; the column gets the general
    // format so that cells in it use the writer's font.
    if (m_sheet && first >= 1 && last >= first)
        check(api().worksheet_set_column(m_sheet, lxw_col_t(first - 1), lxw_col_t(last - 1), width, format(QString(), AlignDefault)));
}

void XlsxWriter::setColumnWidth(const QString &range, double width)
{
    // A single column such as "C" has no colon, so the second part falls back to the first and
    // both ends are 3; "B:D" gives 2 to 4.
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
    check(api().worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), text.left(32767).toUtf8().constData(),
                                 format(KindGeneral, align)));
}

void XlsxWriter::writeNumber(int row, int col, double value, const QString &numFormat, Align align)
{
    if (m_sheet)
        check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value, format(numFormat, align)));
}

void XlsxWriter::writeMoney(int row, int col, Money value, Align align)
{
    // A sheet cell holds a binary double: the exact amount divided once by the scale is the nearest
    // double to the decimal amount (both operands are exact, the division rounds correctly).
    if (m_sheet)
        check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), double(value.raw()) / double(Money::Scale),
                                           format(KindMoney, align)));
}

void XlsxWriter::writeMoney(int row, int col, Money value, const QString &numFormat, Align align)
{
    if (m_sheet)
        check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), double(value.raw()) / double(Money::Scale),
                                           format(numFormat, align)));
}

void XlsxWriter::writeDate(int row, int col, const QDate &date, Align align)
{
    if (!m_sheet || !date.isValid())
        return;
    lxw_datetime dt = {date.year(), date.month(), date.day(), 0, 0, 0};
    check(api().worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt,
                                   format(KindDate, align)));
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime &value, Align align)
{
    if (!m_sheet || !value.isValid())
        return;
    const QTime t = value.time();
    // A time of exactly midnight is written as a plain date, so date-time values that carry only a
    // date show without 00:00:00.
    if (t == QTime(0, 0)) {
        writeDate(row, col, value.date(), align);
        return;
    }
    const QDate d = value.date();
    // Milliseconds go into the fractional seconds of lxw_datetime.
    lxw_datetime dt = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(api().worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt,
                                   format(KindDateTime, align)));
}

void XlsxWriter::writeBool(int row, int col, bool value)
{
    if (m_sheet)
        check(api().worksheet_write_boolean(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value ? 1 : 0, format(KindGeneral, AlignDefault)));
}

void XlsxWriter::writeValue(int row, int col, const QVariant &value, Align align)
{
    // Invalid and null values leave the cell unwritten, so empty amounts stay blank.
    if (!value.isValid() || value.isNull())
        return;
    // Money is a custom type without a fixed id among the QMetaType constants, so it is matched by
    // meta type before the switch.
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
        // Plain numbers use the general format: the current font, no number format.
        if (m_sheet)
            check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value.toDouble(), format(KindGeneral, align)));
        return;
    default:
        // Any other type is written as its string form.
        writeText(row, col, value.toString(), align);
    }
}

void XlsxWriter::mergeText(const QString &range, const QString &text)
{
    if (!m_sheet)
        return;
    const QStringList parts = range.split(QLatin1Char(':'));
    // Splits a reference such as "O12" at the first non-letter: the letters give the column, the
    // rest the row, here column 15 and row 12.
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
    // A malformed reference gives row or column 0, and a range reversed in either direction is
    // refused, so nothing is merged; "A1:O1" merges row 1, columns 1 to 15.
    if (r1 < 1 || c1 < 1 || r2 < r1 || c2 < c1)
        return;
    check(api().worksheet_merge_range(m_sheet, lxw_row_t(r1 - 1), lxw_col_t(c1 - 1), lxw_row_t(r2 - 1), lxw_col_t(c2 - 1),
                                text.toUtf8().constData(), format(QString(), AlignCenter)));
}

bool XlsxWriter::close(QString *error)
{
    // No workbook means the library was missing, creation failed, or close already ran.
    if (!m_book) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + m_fileName;
        return false;
    }
    const lxw_error err = api().workbook_close(m_book);
    // The pointers are cleared before any reporting, so a second close, such as the destructor's,
    // never closes the workbook again.
    m_book = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    if (err != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + m_fileName + QStringLiteral(" (") + QString::fromUtf8(api().lxw_strerror(err)) + QLatin1Char(')');
        return false;
    }
    // An earlier cell error does not make close return false; it is only passed back as text in
    // *error.
    if (m_firstError != LXW_NO_ERROR && error)
        *error = QString::fromUtf8(api().lxw_strerror(lxw_error(m_firstError)));
    return true;
}

QString XlsxWriter::columnLetters(int col)
{
    QString s;
    // Bijective base 26: subtracting 1 before each step lets Z close a cycle; 28 gives remainder 1
    // ("B"), then 1 gives remainder 0 ("A"), so "AB". A number of 0 or less gives an empty string.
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
        // Lower case is accepted; any character outside A to Z makes the whole result 0, and an
        // empty string also gives 0.
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        n = n * 26 + (c - u'A' + 1);
    }
    return n;
}
