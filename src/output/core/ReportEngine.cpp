/*
 * Lays a report's rows out on pages and paints them in layout units, tenths of a point, that are
 * scaled to each device's DPI. paginate runs measure once: it formats the cell texts, decides
 * which columns never wrap, places the column edges, and measures the bands and row heights. It
 * then splits the rows into Page records, which every later call reuses. paintPage draws the
 * title, header, rows with carried lines, summary and footer for one page, and records what it
 * drew while recording is on. Paged reports fetch cell texts a page at a time through cells(),
 * which caches one page in m_cells. The public queries call paginate first, so they can be used
 * before any painting.
 */
#include "ReportEngine.h"

#include "DateText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>

namespace {

// Smallest size a value that does not fit its column is shrunk to, as a share of the body size.
constexpr qreal MinCellScale = 0.55;
// The share of the printable width the unwrapped columns may take before they shrink.
constexpr qreal MaxWholeShare = 0.8;

// Amounts, numbers, dates and account numbers: digits with their separators, nothing to wrap at.
bool looksWhole(const QString &text)
{
    // Trimmed text matches when it is an optional sign, an optional currency sign, a digit, then
    // only digits, spaces, commas, dots, colons, slashes or hyphens, and an optional trailing
    // percent sign: "-1,234.50" and "12:30" match, "12 kg" does not.
    static const QRegularExpression re(QStringLiteral("^[-+]?[￥¥$]?[0-9][0-9 ,.:/\\-]*%?$"));
    return re.match(text.trimmed()).hasMatch();
}

// Numeric, date and date-time variants count as whole whatever their text; anything else, such as
// a QString, is judged by its formatted text in keepsWhole.
bool isWholeValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    default:
        // Money is a custom type, so it is matched by its registered meta type rather than by a
        // fixed id.
        return v.metaType() == QMetaType::fromType<Money>();
    }
}

} // namespace

ReportEngine::ReportEngine(ReportData data)
    : m_data(std::move(data))
{
    // A print date left invalid is replaced by today's, so the footers have a date to print.
    if (!m_data.printDate.isValid())
        m_data.printDate = QDate::currentDate();
    const qreal body = m_data.fontPointSize;
    m_bodyFont = font(body);
    m_headerFont = font(body, true);
    // The title is at least 14 points and the subtitle and company line at least 9: a body of 10
    // gives a 16-point title, a body of 8 gives 14 rather than 12.8.
    m_titleFont = font(std::max<qreal>(body * 1.6, 14), true);
    m_subtitleFont = font(std::max<qreal>(body, 9));
    m_companyFont = font(std::max<qreal>(body, 9));
}

QString ReportEngine::fontFamily()
{
    // Noto CJK maps the Kangxi radicals to the glyphs of the ideographs, and the PDF writer names a
    // shared glyph by its lowest code point: text copied from such a PDF reads "收⽀" instead of
    // "收支". WenQuanYi Zen Hei keeps them apart.
    static const QString family = [] {
        // Computed once per process by the static initializer; the first installed family in the
        // list wins, else the generic fallback.
        const QStringList have = QFontDatabase::families();
        for (const QString &f : {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("SimSun"), QStringLiteral("宋体"),
                                 QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}) {
            if (have.contains(f))
                return f;
        }
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

bool ReportEngine::hasBoldStyle()
{
    // Cached for the process like the family; any style name containing "Bold", in any case,
    // counts.
    static const bool bold = [] {
        for (const QString &style : QFontDatabase::styles(fontFamily())) {
            if (style.contains(QLatin1String("Bold"), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }();
    return bold;
}

QFont ReportEngine::font(qreal points, bool bold) const
{
    // Sized in layout units (pixels of the layout), so measuring needs no device.
    QFont f(fontFamily());
    // Points times 10 gives the size in layout units, e.g. 9 points become 90; the clamp keeps a
    // zero or negative size a valid font.
    f.setPixelSize(std::max(1, qRound(points * 10)));
    f.setBold(bold);
    // Without hinting and kerning the measured advances stay the same on every device, so the
    // layout does not depend on where it is painted.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

qreal ReportEngine::advance(const QString &text, const QFont &f) const
{
    return QFontMetricsF(f).horizontalAdvance(text);
}

// Each newline-separated paragraph that fits is kept as it is, and empty paragraphs stay as empty
// lines, so "a\n\nb" gives three lines. Longer ones are wrapped by QTextLayout at word boundaries,
// or anywhere when a word is too long. Callers take size() of the result as the line count for
// heights.
QStringList ReportEngine::breakLines(const QString &text, const QFont &f, qreal width) const
{
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        if (para.isEmpty() || advance(para, f) <= width) {
            out.append(para);
            continue;
        }
        QTextLayout layout(para, f);
        QTextOption o;
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(o);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A width of at least 1 keeps the layout progressing even for a zero or negative cell
            // width.
            line.setLineWidth(std::max<qreal>(width, 1));
            // Each wrapped line is cut from the paragraph and trimmed, so the spaces at a break
            // are not printed.
            out.append(para.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return out;
}

QPageLayout ReportEngine::pageLayout() const
{
    return QPageLayout(QPageSize(m_data.paper), m_data.orientation, QMarginsF(12, 12, 12, 10), QPageLayout::Millimeter);
}

void ReportEngine::measure()
{
    const QRectF paint = pageLayout().paintRect(QPageLayout::Point);
    // The paint rectangle in points times 10 gives layout units: A4 portrait less the 24 mm side
    // margins is 186 mm, about 527.2 points, so about 5272 units wide.
    m_pageRect = QRectF(0, 0, paint.width() * 10, paint.height() * 10);
    m_pad = 0.8 * UnitsPerMm;
    m_lineH = QFontMetricsF(m_bodyFont).height();
    // Order matters: formatCells fills m_cells for keepsWhole and wholeWidth, and placeColumns
    // sets m_colX, which cellWidth needs in measureBands and measureRows.
    formatCells();
    const int ncol = int(m_data.columns.size());
    m_whole = QVector<bool>(ncol, false);
    QVector<qreal> need(ncol, 0);
    for (int c = 0; c < ncol; ++c) {
        m_whole[c] = keepsWhole(c);
        if (m_whole[c])
            need[c] = wholeWidth(c);
    }
    placeColumns(need);
    measureBands();
    measureRows();
}

void ReportEngine::formatCells()
{
    const int ncol = int(m_data.columns.size());
    m_cells.clear();
    m_cellsFirst = 0;
    // For a paged report these are only the source's widest sample rows, so m_cells here is
    // indexed from 0 over that sample.
    const QVector<QVariantList> &rows = measuredRows();
    m_cells.reserve(rows.size());
    for (const QVariantList &row : rows) {
        QStringList texts;
        texts.reserve(ncol);
        for (int c = 0; c < ncol; ++c)
            texts.append(ReportData::cellText(c < row.size() ? row[c] : QVariant(), m_data.columns[c].format));
        m_cells.append(texts);
    }
}

bool ReportEngine::keepsWhole(int c) const
{
    const ReportColumn &col = m_data.columns[c];
    // An explicit keepWhole or any format string makes the column whole without looking at its
    // values.
    if (col.keepWhole || !col.format.isEmpty())
        return true;
    bool any = false, all = true;
    const QVector<QVariantList> &rows = measuredRows();
    const int nrow = int(rows.size());
    // The loop stops at the first non-empty cell that is not whole. Empty cells are skipped, so a
    // column with no text at all is not whole (any stays false) and wraps. Values 12.5, "" and
    // "abc" give false.
    for (int r = 0; r < nrow && all; ++r) {
        const QVariant v = c < rows[r].size() ? rows[r][c] : QVariant();
        // m_cells rows line up with measuredRows here because formatCells has just filled them
        // from the same list.
        const QString &t = m_cells[r][c];
        if (t.isEmpty())
            continue;
        any = true;
        all = isWholeValue(v) || looksWhole(t);
    }
    return any && all;
}

// The width is the widest of the caption lines, the cell texts and any summary values for the
// column, plus padding on both sides and one unit.
qreal ReportEngine::wholeWidth(int c) const
{
    const QFontMetricsF body(m_bodyFont);
    // Digits and separators need no shaping: their advances add up.
    QHash<QChar, qreal> adv;
    const auto width = [&](const QString &t) {
        qreal w = 0;
        for (QChar ch : t) {
            auto it = adv.find(ch);
            if (it == adv.end())
                it = adv.insert(ch, body.horizontalAdvance(ch));
            w += *it;
        }
        return w;
    };
    // A caption of several lines ("2024年\n月") needs its widest line.
    qreal w = 0;
    for (const QString &line : m_data.columns[c].caption.split(QLatin1Char('\n')))
        w = std::max(w, advance(line, m_headerFont));
    for (const QStringList &cells : m_cells)
        w = std::max(w, width(cells[c]));
    for (const ReportSummaryLine &s : std::as_const(m_data.summary)) {
        if (s.column == c)
            w = std::max(w, advance(s.value, m_headerFont));
        for (const auto &[mc, mv] : s.more) {
            if (mc == c)
                w = std::max(w, advance(mv, m_headerFont));
        }
    }
    return w + 2 * m_pad + 1;
}

// Example: 5000 units available, whole needs 1000 and 3500. Their 4500 exceeds 0.8 × 5000 = 4000,
// so they scale by 0.889 to about 889 and 3111. The remaining 1000 goes to text columns of
// relative widths 1 and 3 as 250 and 750. A relative width under 0.1, including zero or negative,
// counts as 0.1.
void ReportEngine::placeColumns(const QVector<qreal> &need)
{
    // Whole columns get what they need (within a share of the page); text columns share the rest in
    // proportion to their relative widths.
    const int ncol = int(m_data.columns.size());
    const qreal avail = m_pageRect.width();
    qreal wholeW = 0, textRel = 0;
    for (int c = 0; c < ncol; ++c) {
        if (m_whole[c])
            wholeW += need[c];
        else
            textRel += std::max(m_data.columns[c].width, 0.1);
    }
    qreal wholeScale = 1;
    // With no text columns the whole columns may take the full width, and below it they are
    // stretched to fill it exactly.
    const qreal wholeMax = textRel > 0 ? avail * MaxWholeShare : avail;
    if (wholeW > wholeMax)
        wholeScale = wholeMax / wholeW;
    else if (textRel <= 0 && wholeW > 0)
        wholeScale = avail / wholeW; // only whole columns: spread them over the page
    const qreal textW = avail - wholeW * wholeScale;
    m_colX.clear();
    qreal x = 0;
    for (int c = 0; c < ncol; ++c) {
        m_colX.append(x);
        x += m_whole[c] ? need[c] * wholeScale : textW * std::max(m_data.columns[c].width, 0.1) / textRel;
    }
    // The closing edge makes m_colX hold one more entry than there are columns, which cellWidth(c)
    // and ruleRow rely on; with no columns it holds only this edge.
    m_colX.append(avail);
}

void ReportEngine::measureBands()
{
    const int ncol = int(m_data.columns.size());
    const qreal avail = m_pageRect.width();
    m_titleH = 0;
    // The company line is reserved even with no company name when page numbers go in the header,
    // since they share that line.
    if (!m_data.company.isEmpty() || m_data.headerPageNumbers)
        m_titleH += QFontMetricsF(m_companyFont).height() + 1 * UnitsPerMm;
    if (!m_data.title.isEmpty())
        m_titleH += QFontMetricsF(m_titleFont).height() * breakLines(m_data.title, m_titleFont, avail).size() + 2 * UnitsPerMm;
    if (!m_data.subtitle.isEmpty())
        m_titleH += QFontMetricsF(m_subtitleFont).height() * breakLines(m_data.subtitle, m_subtitleFont, avail).size();
    // The 2 mm gap under the title band is added only when some part of the band exists.
    if (m_titleH > 0)
        m_titleH += 2 * UnitsPerMm;
    // The header is as tall as the caption that wraps into the most lines, at least one, and it is
    // zero when there are no columns.
    qreal headerLines = 1;
    for (int c = 0; c < ncol; ++c)
        headerLines = std::max<qreal>(headerLines, breakLines(m_data.columns[c].caption, m_headerFont, cellWidth(c)).size());
    m_headerH = ncol == 0 ? 0 : headerLines * QFontMetricsF(m_headerFont).height() + 2 * m_pad;
    // Each summary line is a body line plus padding; the extra millimetre matches the gap
    // paintSummary leaves above its rule.
    m_summaryH = m_data.summary.isEmpty() ? 0 : (m_lineH + 2 * m_pad) * m_data.summary.size() + 1 * UnitsPerMm;
    m_footerH = m_data.footer == ReportFooter::None ? 0 : m_lineH + 3 * UnitsPerMm;
    // A zero carry height is what paginate and paintRows test to leave the carried lines out.
    m_carryH = m_data.carry.enabled() ? m_lineH + 2 * m_pad : 0;
}

void ReportEngine::measureRows()
{
    // Only text cells that do not fit on one line need a layout run.
    const int ncol = int(m_data.columns.size());
    const int nrow = int(m_data.rows.size());
    m_rowH.clear();
    // In a paged report every row is one padded line (see rowHeight), so m_rowH stays empty;
    // clearing m_cells and setting m_cellsFirst to -1 makes cells() read from the source on first
    // use.
    if (paged()) { // one line each; the widest lines measured are not lines of the report
        m_cells.clear();
        m_cellsFirst = -1;
        return;
    }
    m_rowH.reserve(nrow);
    // A single-line text whose character count times this advance fits the cell is taken as one
    // line without a layout run: 8 characters at 100 units fit a 900-unit cell.
    const qreal em = QFontMetricsF(m_bodyFont).horizontalAdvance(QChar(0x56FD)); // a full-width character
    for (int r = 0; r < nrow; ++r) {
        int lines = 1;
        for (int c = 0; c < ncol; ++c) {
            if (m_whole[c])
                continue;
            const QString &t = m_cells[r][c];
            // Text containing a newline is always measured, since it has at least two lines.
            if (t.isEmpty() || (!t.contains(QLatin1Char('\n')) && t.size() * em <= cellWidth(c)))
                continue;
            lines = std::max(lines, int(breakLines(t, m_bodyFont, cellWidth(c)).size()));
        }
        // A row is as tall as the most lines any text cell needs, plus padding above and below.
        m_rowH.append(lines * m_lineH + 2 * m_pad);
    }
}

int ReportEngine::paginate()
{
    if (m_laidOut)
        return int(m_pages.size());
    measure();
    m_laidOut = true;
    m_pages.clear();
    // Room for the forward line is kept on every page; the last one leaves it empty.
    const qreal bottom = m_pageRect.bottom() - m_footerH - m_carryH;
    const qreal top = (m_data.titleOnEveryPage ? m_titleH : 0) + m_headerH + m_carryH;

    Page page;
    page.title = true;
    // The first page starts under the title and header and has no brought line.
    qreal y = m_titleH + m_headerH;
    const int n = m_data.rowCount();
    // Flag vectors shorter than the row count read as false for the rows past their end.
    const auto flag = [](const QVector<bool> &v, int r) { return r < v.size() && v[r]; };
    const auto newPage = [&](int first, bool forced) {
        m_pages.append(page);
        page = Page();
        page.firstRow = first;
        page.title = m_data.titleOnEveryPage;
        page.forced = forced;
        y = top;
    };
    for (int g = 0; g < n;) {
        // A group: a line and the lines kept with it.
        int end = g + 1;
        qreal groupH = rowHeight(g);
        while (end < n && flag(m_data.keepWithPrevious, end))
            groupH += rowHeight(end++);
        // A forced break is taken only when the page already has rows, so a break before row 0
        // makes no empty page; the new page is marked forced and gets no carried lines.
        if (flag(m_data.breakBefore, g) && page.rowCount > 0)
            newPage(g, true);
        // A group that does not fit goes to the next page, unless the page has no line yet; a group
        // taller than a page goes line by line (a line taller than a page is clipped).
        if (y + groupH > bottom && page.rowCount > 0)
            newPage(g, false);
        // Checking each row again splits a group taller than a page; a row still too tall stays
        // alone on its page and is clipped in paintRows.
        for (int r = g; r < end; ++r) {
            if (y + rowHeight(r) > bottom && page.rowCount > 0)
                newPage(r, false);
            ++page.rowCount;
            y += rowHeight(r);
        }
        g = end;
    }
    // The last page has no forward line, so the summary may also use the reserved carry space.
    // When it still does not fit, it goes to an extra page with no rows whose firstRow equals the
    // row count.
    if (m_summaryH > 0 && y + m_summaryH > bottom + m_carryH && page.rowCount > 0) {
        m_pages.append(page);
        page = Page();
        page.firstRow = n;
        page.title = m_data.titleOnEveryPage;
    }
    page.summary = true;
    m_pages.append(page);
    // The recording vectors get one entry per page; paintPage fills and clears them by page index.
    m_painted = QVector<QStringList>(m_pages.size());
    m_paintedRows = QVector<QVector<QStringList>>(m_pages.size());
    return int(m_pages.size());
}

QVector<QPair<int, int>> ReportEngine::pageRows() const
{
    QVector<QPair<int, int>> out;
    for (const Page &p : m_pages)
        out.append({p.firstRow, p.rowCount});
    return out;
}

// Wrapping text columns in an ordinary report always report 1. Whole columns shrink no further
// than MinCellScale: 3000 units in a 1000-unit cell give 0.55. Text in a paged report shrinks
// without a floor: 1200 in 1000 gives 0.833, matching drawWhole with a minimum of 0.
qreal ReportEngine::cellScale(int row, int column)
{
    paginate();
    if (!m_whole[column] && !paged())
        return 1;
    const qreal w = advance(cells(row)[column], m_bodyFont);
    if (w <= cellWidth(column))
        return 1;
    return m_whole[column] ? std::max(MinCellScale, cellWidth(column) / w) : cellWidth(column) / w;
}

QStringList ReportEngine::cellLines(int row, int column)
{
    paginate();
    const QString &t = cells(row)[column];
    // Whole columns and paged reports print on a single line, so only the text itself is returned.
    if (m_whole[column] || paged())
        return {t};
    return breakLines(t, m_bodyFont, cellWidth(column));
}

const QStringList &ReportEngine::cells(int row)
{
    // Unless paged, m_cellsFirst is 0 and m_cells holds every row, so this always hits; paged
    // reports hit while the row is on the cached page.
    if (m_cellsFirst >= 0 && row >= m_cellsFirst && row - m_cellsFirst < m_cells.size())
        return m_cells[row - m_cellsFirst];
    // The lines of the page that holds the row (the row alone when it is on none).
    auto page = std::upper_bound(m_pages.cbegin(), m_pages.cend(), row,
                                 [](int r, const Page &pg) { return r < pg.firstRow; });
    int first = row, count = 1;
    if (page != m_pages.cbegin() && row < (page - 1)->firstRow + (page - 1)->rowCount) {
        first = (page - 1)->firstRow;
        count = (page - 1)->rowCount;
    }
    // The reference returned below stays valid only until the next call that misses, since m_cells
    // is cleared and refilled then.
    const QVector<QVariantList> rows = m_data.source.read(first, count);
    const int ncol = int(m_data.columns.size());
    m_cells.clear();
    m_cellsFirst = first;
    for (int i = 0; i < count; ++i) {
        QStringList texts;
        texts.reserve(ncol);
        for (int c = 0; c < ncol; ++c)
            texts.append(ReportData::cellText(i < rows.size() ? rows[i].value(c) : QVariant(), m_data.columns[c].format));
        m_cells.append(texts);
    }
    return m_cells[row - first];
}

QString ReportEngine::footerText(int page) const
{
    switch (m_data.footer) {
    case ReportFooter::PageNumbers:
    case ReportFooter::PageNumbersAndDate:
        // The page is shown 1-based; pageCount is 0 until paginate has run.
        return QStringLiteral("共 %1 页 / 第 %2 页").arg(pageCount()).arg(page + 1);
    case ReportFooter::PrintDate:
        return QStringLiteral("打印日期：") + m_data.printDate.toString(ShortDateFormat);
    case ReportFooter::None:
        break;
    }
    return QString();
}

void ReportEngine::drawLines(QPainter &p, const QRectF &rect, const QStringList &lines, const QFont &f,
                             Qt::Alignment align, int page)
{
    const QFontMetricsF fm(f);
    // The lines are placed as one block: centred or bottom-aligned vertically, and each line
    // aligned horizontally by its own advance, with the baseline at the top plus the ascent.
    const qreal total = fm.height() * lines.size();
    qreal y = rect.top();
    if (align & Qt::AlignVCenter)
        y += (rect.height() - total) / 2;
    else if (align & Qt::AlignBottom)
        y += rect.height() - total;
    p.setFont(f);
    for (const QString &line : lines) {
        if (!line.isEmpty()) {
            const qreal w = fm.horizontalAdvance(line);
            qreal x = rect.left();
            if (align & Qt::AlignRight)
                x = rect.right() - w;
            else if (align & Qt::AlignHCenter)
                x = rect.left() + (rect.width() - w) / 2;
            p.drawText(QPointF(x, y + fm.ascent()), line);
            // The offset is about a 28th of the pixel size, e.g. about 3.2 units for a 90-unit
            // font.
            if (m_thicken && f.bold()) // a second stroke, as the PDF writer strokes a face without bold
                p.drawText(QPointF(x + f.pixelSize() / 28.0, y + fm.ascent()), line);
        }
        // Empty lines draw nothing but still take their height, so blank paragraphs keep their
        // space.
        y += fm.height();
    }
    // Each call records its lines joined as one entry, which lets drawText and paintRow replace
    // that last entry with the text as given.
    if (m_record && !lines.isEmpty())
        m_painted[page].append(lines.join(QString()));
}

void ReportEngine::drawText(QPainter &p, const QRectF &rect, const QString &text, const QFont &f,
                            Qt::Alignment align, int page)
{
    // Empty text is neither drawn nor recorded, so the last() below always refers to the entry
    // drawLines has just added.
    if (text.isEmpty())
        return;
    const QStringList lines = breakLines(text, f, rect.width());
    drawLines(p, rect, lines, f, align, page);
    if (m_record && lines.size() > 1) // record the text as given, not its joined lines
        m_painted[page].last() = text;
}

void ReportEngine::paintPage(QPainter &p, QPaintDevice *device, int pageIndex)
{
    paginate();
    // Pages outside the laid-out range are ignored.
    if (pageIndex < 0 || pageIndex >= m_pages.size())
        return;
    // A face without a bold style is made bold by the PDF writer (stroked outlines); on screen and
    // in images the glyphs are drawn again a little to the right instead.
    m_thicken = !dynamic_cast<QPagedPaintDevice *>(device) && !hasBoldStyle();
    // Only this page's records are cleared, so painting a page again replaces them instead of
    // adding to them.
    if (m_record) {
        m_painted[pageIndex].clear();
        m_paintedRows[pageIndex].clear();
    }
    const Page &page = m_pages[pageIndex];

    p.save();
    // The painter works in layout units from here on; the scale maps them to the device's logical
    // pixels.
    p.scale(device->logicalDpiX() / UnitsPerInch, device->logicalDpiY() / UnitsPerInch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(thinPen());
    qreal y = 0;
    if (page.title && m_titleH > 0) {
        paintTitle(p, pageIndex);
        y = m_titleH;
    }
    // A page with no rows and no title, such as a summary-only page when the title is not
    // repeated, gets no column header.
    if ((page.rowCount > 0 || page.title) && !m_data.columns.isEmpty()) {
        paintHeader(p, y, pageIndex);
        y += m_headerH;
    }
    y = paintRows(p, y, pageIndex);
    if (page.summary && !m_data.summary.isEmpty())
        paintSummary(p, y, pageIndex);
    paintFooter(p, pageIndex);
    p.restore();
}

QPen ReportEngine::rulePen()
{
    QPen rule(Qt::black);
    // Widths are in layout units and the pen is not cosmetic, so 5 units scale with the painter to
    // half a point on every device; the thin pen is 0.3 points.
    rule.setWidthF(0.5 * 10); // half a point
    rule.setCosmetic(false);
    return rule;
}

QPen ReportEngine::thinPen()
{
    QPen thin = rulePen();
    thin.setWidthF(0.3 * 10);
    return thin;
}

QRectF ReportEngine::cellRect(int c, qreal top, qreal h) const
{
    // The rectangle is the column's span inset by the padding on every side.
    return QRectF(m_colX[c] + m_pad, top + m_pad, m_colX[c + 1] - m_colX[c] - 2 * m_pad, h - 2 * m_pad);
}

void ReportEngine::ruleRow(QPainter &p, qreal top, qreal h) const
{
    if (!m_data.ruled)
        return;
    const int ncol = int(m_data.columns.size());
    // With rules on, the whole row is boxed and the inner column edges are drawn as vertical
    // lines.
    p.drawRect(QRectF(m_colX[0], top, m_colX[ncol] - m_colX[0], h));
    for (int c = 1; c < ncol; ++c)
        p.drawLine(QPointF(m_colX[c], top), QPointF(m_colX[c], top + h));
}

void ReportEngine::paintTitle(QPainter &p, int pageIndex)
{
    const qreal width = m_pageRect.width();
    qreal y = 0;
    // This mirrors measureBands step by step, so the painted band ends where m_titleH does; with
    // no company name only the right-aligned page number is drawn on that line.
    if (!m_data.company.isEmpty() || m_data.headerPageNumbers) {
        const qreal h = QFontMetricsF(m_companyFont).height();
        drawText(p, QRectF(0, y, width, h), m_data.company, m_companyFont, Qt::AlignLeft | Qt::AlignTop, pageIndex);
        if (m_data.headerPageNumbers)
            drawText(p, QRectF(0, y, width, h), pageNumberText(pageIndex), m_companyFont,
                     Qt::AlignRight | Qt::AlignTop, pageIndex);
        y += h + 1 * UnitsPerMm;
    }
    if (!m_data.title.isEmpty()) {
        const qreal h = QFontMetricsF(m_titleFont).height() * breakLines(m_data.title, m_titleFont, width).size();
        drawText(p, QRectF(0, y, width, h), m_data.title, m_titleFont, Qt::AlignHCenter | Qt::AlignTop, pageIndex);
        y += h + 2 * UnitsPerMm;
    }
    if (!m_data.subtitle.isEmpty()) {
        const qreal h = QFontMetricsF(m_subtitleFont).height() * breakLines(m_data.subtitle, m_subtitleFont, width).size();
        drawText(p, QRectF(0, y, width, h), m_data.subtitle, m_subtitleFont, Qt::AlignHCenter | Qt::AlignTop, pageIndex);
    }
}

void ReportEngine::paintHeader(QPainter &p, qreal y, int pageIndex)
{
    const int ncol = int(m_data.columns.size());
    for (int c = 0; c < ncol; ++c) {
        const QRectF r = cellRect(c, y, m_headerH);
        drawLines(p, r, breakLines(caption(c, pageIndex), m_headerFont, r.width()), m_headerFont,
                  Qt::AlignHCenter | Qt::AlignVCenter, pageIndex);
    }
    // An unruled report gets one heavier rule across the page under the header; the thin pen is
    // then restored for the rows.
    if (m_data.ruled) {
        ruleRow(p, y, m_headerH);
    } else {
        p.setPen(rulePen());
        p.drawLine(QPointF(0, y + m_headerH), QPointF(m_pageRect.width(), y + m_headerH));
        p.setPen(thinPen());
    }
}

qreal ReportEngine::paintRows(QPainter &p, qreal y, int pageIndex)
{
    const Page &page = m_pages[pageIndex];
    // The brought line goes above the rows of any page after the first that has rows and does not
    // start at a forced break; it shows the previous page's values.
    const bool carryIn = m_carryH > 0 && pageIndex > 0 && page.rowCount > 0 && !page.forced;
    if (carryIn) {
        paintCarry(p, y, m_pages[pageIndex - 1], m_data.carry.broughtLabel, pageIndex);
        y += m_carryH;
    }
    const qreal bottom = m_pageRect.bottom() - m_footerH;
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
        // A row taller than the space left above the footer is cut to it, and the clip in paintRow
        // keeps its text inside.
        const qreal h = std::min(rowHeight(r), bottom - y);
        paintRow(p, r, y, h, pageIndex);
        y += h;
    }
    // The forward line is drawn only when the next page has rows and is not forced, so the last
    // page and a page followed by a summary-only page get none.
    const bool carryOut = m_carryH > 0 && pageIndex + 1 < m_pages.size() && page.rowCount > 0 &&
                          m_pages[pageIndex + 1].rowCount > 0 && !m_pages[pageIndex + 1].forced;
    if (carryOut) {
        paintCarry(p, y, page, m_data.carry.forwardLabel, pageIndex);
        y += m_carryH;
    }
    return y;
}

void ReportEngine::paintRow(QPainter &p, int r, qreal y, qreal h, int pageIndex)
{
    const int ncol = int(m_data.columns.size());
    // Bold rows use the header font, which is the body size in bold.
    const QFont &bodyFont = r < m_data.boldRows.size() && m_data.boldRows[r] ? m_headerFont : m_bodyFont;
    p.save();
    // The clip keeps a shortened row's text out of the footer, and the red pen for alert rows ends
    // with restore, before the rules are drawn.
    p.setClipRect(QRectF(0, y, m_pageRect.width(), h));
    if (r < m_data.alertRows.size() && m_data.alertRows[r])
        p.setPen(QColor(Qt::red));
    const QStringList &texts = cells(r);
    for (int c = 0; c < ncol; ++c) {
        const QString &t = texts[c];
        if (t.isEmpty())
            continue;
        const QRectF rect = cellRect(c, y, h);
        const Qt::Alignment align = m_data.columns[c].align | Qt::AlignVCenter;
        if (m_whole[c]) {
            drawWhole(p, rect, t, bodyFont, align, pageIndex);
        } else if (paged()) { // one line: the text as small as it must be to fit
            drawWhole(p, rect, t, bodyFont, align, pageIndex, 0);
        } else {
            drawLines(p, rect, breakLines(t, m_bodyFont, rect.width()), bodyFont, align, pageIndex);
            // The cell is recorded as its full text rather than its wrapped lines joined.
            if (m_record)
                m_painted[pageIndex].last() = t;
        }
    }
    p.restore();
    if (m_record)
        m_paintedRows[pageIndex].append(texts);
    // Rules are drawn after restore, so they use the thin black pen and no clip.
    ruleRow(p, y, h);
}

void ReportEngine::paintSummary(QPainter &p, qreal y, int pageIndex)
{
    // The totals stand under their columns, with a rule above them.
    const int ncol = int(m_data.columns.size());
    const qreal width = m_pageRect.width();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // A millimetre gap and a heavier rule separate the totals from the rows.
    y += 1 * UnitsPerMm;
    p.setPen(rulePen());
    p.drawLine(QPointF(0, y), QPointF(width, y));
    p.setPen(thinPen());
    const qreal lineH = m_lineH + 2 * m_pad;
    for (const ReportSummaryLine &line : std::as_const(m_data.summary)) {
        // A summary tied to a column prints its label right-aligned in all the space left of that
        // column, its value in the column's cell, and any extra values in their own columns.
        if (line.column >= 0 && line.column < ncol) {
            const QRectF value = cellRect(line.column, y, lineH);
            const QRectF label(0, y + m_pad, m_colX[line.column], lineH - 2 * m_pad);
            drawText(p, label, line.label, m_headerFont, right, pageIndex);
            drawText(p, value, line.value, m_headerFont, right, pageIndex);
            for (const auto &[c, v] : line.more) {
                if (c >= 0 && c < ncol)
                    drawText(p, cellRect(c, y, lineH), v, m_headerFont, right, pageIndex);
            }
        } else {
            // An untied summary takes the right half of the page: on a 5000-unit page the label
            // spans 2500 to 3750 and the value 3750 to 5000 less the padding.
            const qreal labelW = width * 0.25, valueW = width * 0.25;
            const qreal x = width - labelW - valueW;
            drawText(p, QRectF(x, y + m_pad, labelW, lineH - 2 * m_pad), line.label, m_headerFont, right, pageIndex);
            drawText(p, QRectF(x + labelW, y + m_pad, valueW - m_pad, lineH - 2 * m_pad), line.value, m_headerFont,
                     right, pageIndex);
        }
        y += lineH;
    }
}

void ReportEngine::paintFooter(QPainter &p, int pageIndex)
{
    const QRectF &pr = m_pageRect;
    const QString footer = footerText(pageIndex);
    const QRectF fr(0, pr.bottom() - m_lineH, pr.width(), m_lineH);
    // The footer note is printed only when some footer is chosen, at the left of the footer line.
    if (!m_data.footerNote.isEmpty() && m_data.footer != ReportFooter::None)
        drawText(p, fr, m_data.footerNote, m_bodyFont, Qt::AlignLeft | Qt::AlignVCenter, pageIndex);
    if (!footer.isEmpty()) {
        // The print date alone goes to the right; page numbers are centred, and with
        // PageNumbersAndDate the date is drawn at the right as well.
        const bool right = m_data.footer == ReportFooter::PrintDate;
        drawText(p, fr, footer, m_bodyFont, (right ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter, pageIndex);
        if (m_data.footer == ReportFooter::PageNumbersAndDate)
            drawText(p, fr, QStringLiteral("打印日期：") + m_data.printDate.toString(ShortDateFormat),
                     m_bodyFont, Qt::AlignRight | Qt::AlignVCenter, pageIndex);
    }
}

QString ReportEngine::caption(int column, int pageIndex) const
{
    // Without a pageCaption callback or with no rows, the column's own caption is used on every
    // page.
    if (!m_data.pageCaption || m_data.rowCount() == 0)
        return m_data.columns[column].caption;
    const Page &page = m_pages[pageIndex];
    // A summary-only page starts at the row count, so it is clamped to the last row: with 100
    // rows, firstRow 100 becomes 99.
    const int first = std::min(page.firstRow, m_data.rowCount() - 1);
    return m_data.pageCaption(column, first);
}

QString ReportEngine::pageNumberText(int page) const
{
    return QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pageCount());
}

void ReportEngine::drawWhole(QPainter &p, const QRectF &rect, const QString &text, const QFont &f, Qt::Alignment align,
                             int page, qreal minScale)
{
    // A value wider than its column is printed in a smaller font, never wrapped.
    const qreal w = advance(text, f);
    if (w > rect.width()) {
        QFont small = f;
        // The default minScale of -1 means MinCellScale is the floor, and 0 lets the text shrink
        // as far as needed. A 1500-unit text in a 1000-unit rect at 90 units gives max(0.55,
        // 0.667), so 60 units; text still too wide at the floor overruns its cell.
        const qreal scale = std::max(minScale < 0 ? MinCellScale : minScale, rect.width() / w);
        // The scaled size is truncated, not rounded, and kept at least 1.
        small.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
        drawLines(p, rect, {text}, small, align, page);
    } else {
        drawLines(p, rect, {text}, f, align, page);
    }
}

QStringList ReportEngine::carryTexts(const Page &before, const QString &label) const
{
    const int ncol = int(m_data.columns.size());
    QStringList texts;
    // A page with no rows starting at row 0 gives -1, so no values are read and only the label is
    // printed.
    const int last = before.firstRow + before.rowCount - 1;
    const QVariantList values = last >= 0 ? m_data.carry.values(last) : QVariantList();
    for (int c = 0; c < ncol; ++c)
        texts.append(c == m_data.carry.labelColumn ? label : ReportData::cellText(values.value(c), m_data.columns[c].format));
    return texts;
}

void ReportEngine::paintCarry(QPainter &p, qreal y, const Page &before, const QString &label, int pageIndex)
{
    const int ncol = int(m_data.columns.size());
    const QStringList texts = carryTexts(before, label);
    // The carried line is recorded as a table row like a detail line, even though empty cells are
    // not drawn.
    if (m_record)
        m_paintedRows[pageIndex].append(texts);
    for (int c = 0; c < ncol; ++c) {
        if (texts[c].isEmpty())
            continue;
        // Carried values are drawn bold and whole, shrunk rather than wrapped when too wide.
        drawWhole(p, cellRect(c, y, m_carryH), texts[c], m_headerFont, m_data.columns[c].align | Qt::AlignVCenter,
                  pageIndex);
    }
    ruleRow(p, y, m_carryH);
}

QStringList ReportEngine::carriedTexts(int page, bool forward)
{
    paginate();
    // Carry is off or the page is out of range: no texts. Otherwise the forward and brought texts
    // hold the same values of this page's last row and differ only in their label.
    if (!m_data.carry.enabled() || page < 0 || page >= m_pages.size())
        return {};
    return carryTexts(m_pages[page], forward ? m_data.carry.forwardLabel : m_data.carry.broughtLabel);
}
