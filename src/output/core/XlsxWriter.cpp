/*
 * Builds one .xlsx workbook through libxlsxwriter functions resolved at run time, so a missing
 * library only makes available() false instead of stopping the program. Each write call turns the
 * caller's 1-based row and column into the library's 0-based ones, takes a cached cell format
 * built from number format, alignment and the current font, and records the first library error.
 * With content widths on, each write also records, per column, the width its shown text needs.
 * close() merges those widths with the caller's, writes column ranges, fits the print to pages
 * across for a list layout, and finishes the file. Formats take the font current when first asked
 * for, so setFont belongs before the cells it should style.
 */
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <type_traits>

namespace {

// libxlsxwriter, loaded with its own symbol scope first (see src/output/CMakeLists.txt): its calls
// into minizip reach the system minizip, not QuaZip's fork of it.
struct XlsxApi {
    // Each pointer has the exact type of the library function of that name, so calls through it
    // are checked like direct calls; all stay null until the constructor binds them.
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_font_name) format_set_font_name = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::worksheet_merge_range) worksheet_merge_range = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_repeat_rows) worksheet_repeat_rows = nullptr;
    decltype(&::worksheet_set_landscape) worksheet_set_landscape = nullptr;
    decltype(&::worksheet_set_paper) worksheet_set_paper = nullptr;
    decltype(&::worksheet_fit_to_pages) worksheet_fit_to_pages = nullptr;
    decltype(&::worksheet_set_margins) worksheet_set_margins = nullptr;
    decltype(&::worksheet_set_footer) worksheet_set_footer = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    // True only when a library file was opened and every symbol below was found.
    bool ok = false;

    XlsxApi()
    {
        void *h = nullptr;
        // Versioned names are tried first and the first one that loads wins; the unversioned name
        // comes last.
        for (const char *name : {"libxlsxwriter.so.4", "libxlsxwriter.so.5", "libxlsxwriter.so.6", "libxlsxwriter.so"}) {
            // RTLD_NOW resolves everything at once, so a broken library fails here rather than
            // midway through a workbook.
            h = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
            if (h)
                break;
        }
        if (!h)
            return;
        // Starts true so the bind calls can only clear it: one missing symbol leaves the whole
        // interface unusable.
        ok = true;
        const auto bind = [&](auto &fn, const char *sym) {
            // dlsym returns void*; the cast gives it the type of the member that fn refers to.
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
        bind(format_set_bold, "format_set_bold");
        bind(worksheet_set_column, "worksheet_set_column");
        bind(worksheet_write_string, "worksheet_write_string");
        bind(worksheet_write_number, "worksheet_write_number");
        bind(worksheet_write_datetime, "worksheet_write_datetime");
        bind(worksheet_write_boolean, "worksheet_write_boolean");
        bind(worksheet_merge_range, "worksheet_merge_range");
        bind(worksheet_freeze_panes, "worksheet_freeze_panes");
        bind(worksheet_repeat_rows, "worksheet_repeat_rows");
        bind(worksheet_set_landscape, "worksheet_set_landscape");
        bind(worksheet_set_paper, "worksheet_set_paper");
        bind(worksheet_fit_to_pages, "worksheet_fit_to_pages");
        bind(worksheet_set_margins, "worksheet_set_margins");
        bind(worksheet_set_footer, "worksheet_set_footer");
        bind(lxw_strerror, "lxw_strerror");
    }
};

const XlsxApi &api()
{
    // A function-local static: the library is looked up once, on first use, and its handle stays
    // open for the life of the process.
    static const XlsxApi a;
    return a;
}

} // namespace

bool XlsxWriter::available()
{
    return api().ok;
}

XlsxWriter::XlsxWriter(const QString &fileName, bool streaming, const QString &sheetName)
    : m_fileName(fileName)
{
    // Zeroed first so every option not set below keeps the library's default.
    lxw_workbook_options options = {};
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    // Held in a member, so the tmpdir pointer refers to bytes that live as long as the writer.
    m_tmpDir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = m_tmpDir.data();
    // Without the library the writer stays closed: m_book and m_sheet remain null, every write
    // returns at once and close() reports the file as unwritable.
    if (!api().ok)
        return;
    m_book = api().workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (!m_book)
        return;
    // The caller's title is cleaned first; an empty title becomes "Sheet1".
    const QString name = XlsxWriter::sheetName(sheetName);
    m_sheet = api().workbook_add_worksheet(m_book, name.toUtf8().constData());
    // A name the library still refuses (a word Excel reserves) leaves the default name.
    if (!m_sheet)
        m_sheet = api().workbook_add_worksheet(m_book, nullptr);
}

XlsxWriter::~XlsxWriter()
{
    close();
}

bool XlsxWriter::check(int err)
{
    // Only the first failure is kept, so a cascade of later errors cannot hide its cause; the
    // return value lets a caller test one call.
    if (err != LXW_NO_ERROR && m_firstError == LXW_NO_ERROR)
        m_firstError = err;
    return err == LXW_NO_ERROR;
}

void XlsxWriter::setFont(const QString &name, double size)
{
    m_fontName = name;
    m_fontSize = size;
    // Every cached format carries the old font, so the header format and the fast table are
    // dropped and rebuilt on next use; formats already made stay in the workbook under their own
    // keys.
    m_header = nullptr;
    for (auto &row : m_fast)
        for (auto &f : row)
            f = nullptr;
}

lxw_format *XlsxWriter::format(Kind kind, Align align)
{
    // A reference into the fast table, so the lookup below fills the slot in place and later calls
    // for the same kind and alignment skip building a key.
    lxw_format *&f = m_fast[kind][align];
    if (!f) {
        // Indexed by Kind: General has no code, then money, date and date-time codes.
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
    // The key joins number format, alignment, font name and size with a unit separator, so "#,##0"
    // with size 10 and "#,##0" with size 11 get separate formats.
    const QString key = numFormat + QLatin1Char('\x1f') + QString::number(align) + QLatin1Char('\x1f') + m_fontName
                        + QLatin1Char('\x1f') + QString::number(m_fontSize);
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return it.value();
    // Every format carries the font; the number format is set only when one is given, so an empty
    // code means the General format.
    lxw_format *f = api().workbook_add_format(m_book);
    api().format_set_font_name(f, m_fontName.toUtf8().constData());
    api().format_set_font_size(f, m_fontSize);
    if (!numFormat.isEmpty())
        api().format_set_num_format(f, numFormat.toUtf8().constData());
    switch (align) {
    case AlignLeft: api().format_set_align(f, LXW_ALIGN_LEFT); break;
    case AlignCenter: api().format_set_align(f, LXW_ALIGN_CENTER); break;
    case AlignRight: api().format_set_align(f, LXW_ALIGN_RIGHT); break;
    // No alignment is set, so the cell aligns as its type does by default.
    case AlignDefault: break;
    }
    m_formats.insert(key, f);
    return f;
}

void XlsxWriter::setColumnWidth(int first, int last, double width)
{
    // Kept until the file is closed, where every column gets one width (content widths may widen it).
    if (!m_sheet || first < 1 || last < first || last > LXW_COL_MAX)
        return;
    // The vectors only grow, to the highest column set; columns in between keep width 0, meaning
    // none set.
    if (m_setWidth.size() < last) {
        m_setWidth.resize(last);
        m_colFormat.resize(last);
    }
    // Columns with a set width get the plain format, so empty cells in them show the current font
    // too.
    lxw_format *f = format(QString(), AlignDefault);
    for (int c = first; c <= last; ++c) {
        m_setWidth[c - 1] = width;
        m_colFormat[c - 1] = f;
    }
}

void XlsxWriter::setContentWidths(double minWidth, double maxWidth)
{
    m_contentWidths = true;
    m_minWidth = minWidth;
    // A maximum below the minimum is raised to it, so the clamp at close always has a valid range.
    m_maxWidth = std::max(minWidth, maxWidth);
}

void XlsxWriter::setListLayout(int headerRow)
{
    if (!m_sheet || headerRow < 1)
        return;
    // Freezing at 0-based row headerRow keeps rows 1 to headerRow in view; the repeated print row
    // is the 0-based index of the header itself.
    api().worksheet_freeze_panes(m_sheet, lxw_row_t(headerRow), 0);
    check(api().worksheet_repeat_rows(m_sheet, lxw_row_t(headerRow - 1), lxw_row_t(headerRow - 1)));
    api().worksheet_set_landscape(m_sheet);
    // Paper code 9 with landscape gives the 297 mm page width fitPagesWide reckons with.
    api().worksheet_set_paper(m_sheet, 9); // A4
    api().worksheet_set_margins(m_sheet, MarginInches, MarginInches, 0.75, 0.75);
    m_listLayout = true;
    m_pagesWide = 1;
    // One page wide and 0 pages tall, which lets the height run to as many pages as needed;
    // close() may raise the width through fitPagesWide.
    api().worksheet_fit_to_pages(m_sheet, 1, 0);
    // &C centres the footer, &P is the page number and &N the page count.
    check(api().worksheet_set_footer(m_sheet, "&C第 &P 页，共 &N 页"));
}

void XlsxWriter::writeHeader(int row, int col, const QString &text)
{
    if (!m_sheet)
        return;
    // Built once with the font current then; setFont clears it so the next header uses the new
    // font.
    if (!m_header) {
        m_header = api().workbook_add_format(m_book);
        api().format_set_font_name(m_header, m_fontName.toUtf8().constData());
        api().format_set_font_size(m_header, m_fontSize);
        api().format_set_align(m_header, LXW_ALIGN_CENTER);
        api().format_set_bold(m_header);
    }
    const QString t = text.left(32767);
    // Two extra characters of room; fit does nothing while content widths are off.
    fit(col, displayWidth(t) + 2);
    check(api().worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), t.toUtf8().constData(), m_header));
}

void XlsxWriter::fit(int col, double width)
{
    // Columns beyond the library's last column are ignored, matching the range the vector may grow
    // to.
    if (!m_contentWidths || col < 1 || col > LXW_COL_MAX)
        return;
    if (m_contentWidth.size() < col)
        m_contentWidth.resize(col);
    double &w = m_contentWidth[col - 1];
    // Only the widest value is kept: a column of "ab" and "abcdef" records 8.
    if (width > w)
        w = width;
}

namespace {

int digitCount(quint64 v)
{
    int n = 1;
    // Zero gives 1; 999 gives 3 and 1000 gives 4.
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The shape of a number format code: whether it groups thousands, its decimals, and the width of the
// literal characters (currency signs, minus signs, texts) of its positive and negative sections.
QVector<int> formatShape(const QString &code)
{
    const QStringList sections = code.split(QLatin1Char(';'));
    const auto literals = [](const QString &sec) {
        int w = 0;
        for (int i = 0; i < sec.size(); ++i) {
            const QChar ch = sec.at(i);
            // The inner loop stops on ']', which the outer loop's ++i then steps over, so nothing
            // inside the brackets counts.
            if (ch == QLatin1Char('[')) { // colour or condition
                while (i < sec.size() && sec.at(i) != QLatin1Char(']'))
                    ++i;
            } else if (ch == QLatin1Char('"')) {
                for (++i; i < sec.size() && sec.at(i) != QLatin1Char('"'); ++i)
                    w += XlsxWriter::displayWidth(QString(sec.at(i)));
            } else if (ch == QLatin1Char('\\') && i + 1 < sec.size()) {
                w += XlsxWriter::displayWidth(QString(sec.at(++i)));
            } else if (ch == QLatin1Char('_') && i + 1 < sec.size()) {
                ++i;
                ++w;
            } else if (ch == QLatin1Char('*') && i + 1 < sec.size()) {
                // A fill character repeats to the cell's width and adds nothing fixed.
                ++i;
            } else if (!QStringLiteral("0#?,.").contains(ch)) {
                w += XlsxWriter::displayWidth(QString(ch));
            }
        }
        return w;
    };
    const QString first = sections.value(0);
    const int dot = int(first.indexOf(QLatin1Char('.')));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < first.size() && QStringLiteral("0#?").contains(first.at(i)); ++i)
            ++decimals;
    // Grouping counts only when a comma stands before the decimal point; a comma after it scales
    // and is ignored here.
    const bool groups = first.left(dot < 0 ? first.size() : dot).contains(QLatin1Char(','));
    const bool ownNegative = sections.size() > 1;
    // With no negative section, a negative value shows the positive section plus a minus sign,
    // hence one more. "#,##0.00" gives {1, 2, 0, 1, 0}.
    return {groups ? 1 : 0, decimals, literals(first), ownNegative ? literals(sections.at(1)) : literals(first) + 1,
            ownNegative ? 1 : 0};
}

} // namespace

void XlsxWriter::fitNumber(int col, double value, const QString &numFormat)
{
    if (!m_contentWidths)
        return;
    if (numFormat.isEmpty()) {
        // General: whole numbers in full, others with up to ten significant digits.
        const double a = std::fabs(value);
        // Whole numbers below 1e15 are counted by digits: 42 needs 2 + 2, -42 needs 3 + 2; 0.5
        // goes through the 'g' text "0.5" and needs 5.
        if (a < 1e15 && a == std::floor(a))
            fit(col, digitCount(quint64(a)) + (value < 0 ? 1 : 0) + 2);
        else
            fit(col, QString::number(value, 'g', 10).size() + 2);
        return;
    }
    auto it = m_shapes.constFind(numFormat);
    if (it == m_shapes.constEnd())
        it = m_shapes.insert(numFormat, formatShape(numFormat));
    const QVector<int> &shape = it.value();
    const double a = std::fabs(value);
    // Past 1e18 the magnitude no longer fits quint64, so the digit count comes from the logarithm.
    const int whole = a < 1e18 ? digitCount(quint64(a)) : int(std::floor(std::log10(a))) + 1;
    // For -1234.5 with "#,##0.00": 4 digits, 1 group comma, 2 decimals and the point make 8, the
    // minus sign 9, as in "-1,234.50"; the column gets 11.
    int w = whole + (shape[0] ? (whole - 1) / 3 : 0) + (shape[1] > 0 ? shape[1] + 1 : 0);
    w += value < 0 ? shape[3] : shape[2];
    fit(col, w + 2);
}

void XlsxWriter::fitMoney(int col, Money value, const QString &numFormat)
{
    if (m_contentWidths)
        fitNumber(col, double(value.raw()) / double(Money::Scale), numFormat);
}

void XlsxWriter::applyColumnWidths()
{
    // Covers every column that has either a set width or recorded content.
    const int n = int(std::max(m_setWidth.size(), m_contentWidth.size()));
    QVector<double> width(n, 0);
    QVector<lxw_format *> fmt(n, nullptr);
    lxw_format *plain = nullptr;
    for (int c = 0; c < n; ++c) {
        const double set = m_setWidth.value(c);
        double w = set;
        // Content only counts for columns that have some: set 10, content 25, range 8 to 20 gives
        // max(10, 20) = 20, and a set width always wins over a narrower content width.
        if (m_contentWidths && (set > 0 || m_contentWidth.value(c) > 0))
            w = std::max(set, std::clamp(m_contentWidth.value(c), m_minWidth, m_maxWidth));
        width[c] = w;
        fmt[c] = m_colFormat.value(c);
        // Any column given a width carries the plain format, built at most once here.
        if (w > 0 && !fmt[c]) {
            if (!plain)
                plain = format(QString(), AlignDefault);
            fmt[c] = plain;
        }
    }
    // Runs before the ranges are written so it reads the final widths.
    if (m_listLayout)
        fitPagesWide(width);
    // Neighbours of the same width and format share one column range.
    for (int c = 0; c < n;) {
        int e = c;
        // Runs of equal width and format become one call: widths 12, 12, 12, 0, 15 give columns 0
        // to 2 at 12 and column 4 at 15; column 3 is skipped.
        while (e + 1 < n && width[e + 1] == width[c] && fmt[e + 1] == fmt[c])
            ++e;
        if (width[c] > 0)
            check(api().worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(e), width[c], fmt[c]));
        c = e + 1;
    }
}

void XlsxWriter::fitPagesWide(const QVector<double> &widths)
{
    // A column of w characters is w * 7 + 5 pixels (96 per inch) on screen. The sheet is fitted to
    // as many pages wide as keep the printed text at MinPrintPoints or more.
    double points = 0;
    for (double w : widths)
        points += (w > 0 ? std::floor(w * 7 + 5) : 64) * 0.75;
    // The A4 long side in inches, less both side margins, in points: about 770.
    const double page = (297 / 25.4 - 2 * MarginInches) * 72;
    // The smallest print scale that keeps the font at MinPrintPoints; fonts at or below that size
    // allow no shrinking.
    const double minScale = std::min(1.0, MinPrintPoints / std::max(1.0, m_fontSize));
    // Ten columns of width 20 are 1087.5 points; at size 10 the scale is 0.9, giving 978.75 / 770,
    // so 2 pages. The 1e-9 keeps a ratio that rounds a hair above a whole number from adding a
    // page.
    m_pagesWide = std::max(1, int(std::ceil(points * minScale / page - 1e-9)));
    api().worksheet_fit_to_pages(m_sheet, uint16_t(m_pagesWide), 0);
}

void XlsxWriter::setColumnWidth(const QString &range, double width)
{
    const QStringList parts = range.split(QLatin1Char(':'));
    const int first = columnNumber(parts.value(0));
    // A single letter group, as "C", sets just that column; bad letters give 0, which the other
    // overload rejects.
    const int last = columnNumber(parts.value(1, parts.value(0)));
    setColumnWidth(first, last, width);
}

void XlsxWriter::writeText(int row, int col, const QString &text, Align align)
{
    if (!m_sheet)
        return;
    // Excel keeps at most 32767 characters in a cell.
    const QString t = text.left(32767);
    if (m_contentWidths)
        fit(col, displayWidth(t) + 2);
    // Text is passed as UTF-8 and always gets the General format for its alignment.
    check(api().worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), t.toUtf8().constData(),
                                 format(KindGeneral, align)));
}

void XlsxWriter::writeNumber(int row, int col, double value, const QString &numFormat, Align align)
{
    if (!m_sheet)
        return;
    // Recorded before writing, and only when content widths are on.
    fitNumber(col, value, numFormat);
    check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value, format(numFormat, align)));
}

void XlsxWriter::writeMoney(int row, int col, Money value, Align align)
{
    // A sheet cell holds a binary double: the exact amount divided once by the scale is the nearest
    // double to the decimal amount (both operands are exact, the division rounds correctly).
    if (!m_sheet)
        return;
    // The same code as KindMoney, so the width fitted matches the format written.
    static const QString moneyFormat = QStringLiteral("#,##0.00");
    fitMoney(col, value, moneyFormat);
    check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), double(value.raw()) / double(Money::Scale),
                                           format(KindMoney, align)));
}

void XlsxWriter::writeMoney(int row, int col, Money value, const QString &numFormat, Align align)
{
    if (!m_sheet)
        return;
    fitMoney(col, value, numFormat);
    // A custom code gets a format keyed by that code, built on first use.
    check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), double(value.raw()) / double(Money::Scale),
                                           format(numFormat, align)));
}

void XlsxWriter::writeDate(int row, int col, const QDate &date, Align align)
{
    // Invalid dates leave the cell empty.
    if (!m_sheet || !date.isValid())
        return;
    // Ten characters of yyyy-mm-dd plus two of room.
    fit(col, 12); // yyyy-mm-dd
    lxw_datetime dt = {date.year(), date.month(), date.day(), 0, 0, 0};
    check(api().worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt,
                                   format(KindDate, align)));
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime &value, Align align)
{
    if (!m_sheet || !value.isValid())
        return;
    const QTime t = value.time();
    // A value at midnight is written as a plain date, so date-only values read from databases do
    // not show 00:00:00.
    if (t == QTime(0, 0)) {
        writeDate(row, col, value.date(), align);
        return;
    }
    const QDate d = value.date();
    fit(col, 21); // yyyy-mm-dd hh:mm:ss
    // Milliseconds go in as the fraction of a second.
    lxw_datetime dt = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(api().worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt,
                                   format(KindDateTime, align)));
}

void XlsxWriter::writeBool(int row, int col, bool value)
{
    if (!m_sheet)
        return;
    // The width of the longer word shown, FALSE, plus two.
    fit(col, 7); // FALSE
    check(api().worksheet_write_boolean(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value ? 1 : 0, format(KindGeneral, AlignDefault)));
}

void XlsxWriter::writeValue(int row, int col, const QVariant &value, Align align)
{
    // NULL values leave the cell empty rather than writing an empty string.
    if (!value.isValid() || value.isNull())
        return;
    // Money is a registered user type whose id is not a constant, so it is tested before the
    // switch.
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
    // All numeric types go out as doubles in the General format, fitted with the General rules.
    case QMetaType::Double:
    case QMetaType::Float:
        if (m_sheet) {
            fitNumber(col, value.toDouble(), QString());
            check(api().worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value.toDouble(), format(KindGeneral, align)));
        }
        return;
    default:
        // Anything else, strings included, goes out as its text.
        writeText(row, col, value.toString(), align);
    }
}

void XlsxWriter::mergeText(const QString &range, const QString &text)
{
    if (!m_sheet)
        return;
    const QStringList parts = range.split(QLatin1Char(':'));
    // Splits a reference such as "O1" into letters and digits; letters other than A to Z make the
    // column 0.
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
    // Reversed or invalid ranges are ignored; merged text is never fed to the content widths.
    if (r1 < 1 || c1 < 1 || r2 < r1 || c2 < c1)
        return;
    check(api().worksheet_merge_range(m_sheet, lxw_row_t(r1 - 1), lxw_col_t(c1 - 1), lxw_row_t(r2 - 1), lxw_col_t(c2 - 1),
                                text.toUtf8().constData(), format(QString(), AlignCenter)));
}

bool XlsxWriter::close(QString *error)
{
    // Reached when the workbook never opened, and on a second call once the workbook was closed.
    if (!m_book) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + m_fileName;
        return false;
    }
    // Column widths can only be given before the library writes the file.
    if (m_sheet)
        applyColumnWidths();
    const lxw_error err = api().workbook_close(m_book);
    // The library frees the workbook and its formats on close, so every pointer into it is
    // cleared.
    m_book = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    m_header = nullptr;
    if (err != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + m_fileName + QStringLiteral(" (") + QString::fromUtf8(api().lxw_strerror(err)) + QLatin1Char(')');
        return false;
    }
    // The file was written, so the result stays true; *error then holds the first failure from an
    // earlier call, as a partial result for the caller to show.
    if (m_firstError != LXW_NO_ERROR && error)
        *error = QString::fromUtf8(api().lxw_strerror(lxw_error(m_firstError)));
    return true;
}

QString XlsxWriter::columnLetters(int col)
{
    QString s;
    while (col > 0) {
        // Bijective base 26 with no zero digit: 28 gives rem 1, "B", then col 1 gives "A", so
        // "AB".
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
        // "AB" is 1 * 26 + 2 = 28; letters are taken in either case.
        n = n * 26 + (c - u'A' + 1);
    }
    return n;
}

QString XlsxWriter::sheetName(const QString &title)
{
    QString s;
    for (QChar ch : title) {
        switch (ch.unicode()) {
        // Brackets become parentheses and the other forbidden characters underscores: "Report [2]:
        // A/B" becomes "Report (2)_ A_B".
        case u'[': s += QLatin1Char('('); break;
        case u']': s += QLatin1Char(')'); break;
        case u':': case u'*': case u'?': case u'/': case u'\\': s += QLatin1Char('_'); break;
        default:
            if (ch.category() != QChar::Other_Control)
                s += ch;
        }
    }
    s = s.trimmed();
    // Leading apostrophes are dropped before truncation, trailing ones after it, since cutting can
    // expose a new last character.
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    // 31 characters (UTF-16 units, as Excel counts), a surrogate pair kept whole.
    if (s.size() > 31)
        s.truncate(s.at(30).isHighSurrogate() ? 30 : 31);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    s = s.trimmed();
    // "History" is reserved by Excel for its own sheet.
    if (s.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        s += QLatin1Char('1');
    // A name that cleans down to nothing falls back to "Sheet1".
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

int XlsxWriter::displayWidth(const QString &text)
{
    int widest = 0, w = 0;
    for (int i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A surrogate pair is read as one code point, so a character outside the basic plane
        // counts once.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(text.at(i), text.at(++i));
        if (c == u'\n') {
            // Each line is measured alone and the widest line wins: "ab\n中文" gives 4.
            widest = std::max(widest, w);
            w = 0;
            continue;
        }
        // East Asian wide and full-width ranges, including CJK ideographs, Hangul and some emoji,
        // count two columns.
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F)
                          || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                          || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
                          || (c >= 0x20000 && c <= 0x3FFFD);
        w += wide ? 2 : 1;
    }
    return std::max(widest, w);
}
