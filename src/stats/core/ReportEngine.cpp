/*
 * Lays out a ReportData on a paged device and paints it. measure turns the description into device
 * units (column edges, band heights, every row's texts and height); paginate calls it and splits
 * the rows into pages, the first with the title, every page with rows with the column header, the
 * last with the summary; paintPage draws one page from that state. render drives the sequence on
 * one painter and sizes m_painted first, because drawText records each text it draws per page;
 * writePdf sets up a QPdfWriter with the page layout and renders into it.
 */
#include "ReportEngine.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

QTextOption wrapOption(Qt::Alignment align)
{
    QTextOption o(align);
    // Breaks at word boundaries when it can and anywhere otherwise, so long text without spaces,
    // such as Chinese, still wraps inside a cell.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

QString layoutText(QString text)
{
    // QTextLayout does not break at '\n'; a line separator forces the break, in measuring and
    // painting alike.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

ReportEngine::ReportEngine(ReportData data)
    : m_data(std::move(data))
{
    // Fixed once here, so every page's footer shows the same date.
    if (!m_data.printDate.isValid())
        m_data.printDate = QDate::currentDate();
    const QString family = fontFamily();
    m_bodyFont = QFont(family);
    m_bodyFont.setPointSizeF(m_data.fontPointSize);
    m_headerFont = m_bodyFont;
    m_headerFont.setBold(true);
    m_titleFont = QFont(family);
    // The title is 1.8 times the body size, for example 18 pt for a 10 pt body; header and title
    // are bold.
    m_titleFont.setPointSizeF(m_data.fontPointSize * 1.8);
    m_titleFont.setBold(true);
}

QString ReportEngine::fontFamily()
{
    // Chosen once per process: the first of the listed CJK families that is installed, else the
    // generic sans family.
    static const QString family = [] {
        const QStringList have = QFontDatabase::families();
        for (const QString &f : {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
                                 QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")}) {
            if (have.contains(f))
                return f;
        }
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

QPageLayout ReportEngine::pageLayout() const
{
    // Margins in millimetres: 15 left, top and right, 12 at the bottom.
    return QPageLayout(QPageSize(m_data.paper), m_data.orientation, QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
}

void ReportEngine::applyPageLayout(QPagedPaintDevice *device) const
{
    device->setPageLayout(pageLayout());
}

qreal ReportEngine::textHeight(const QString &text, const QFont &font, qreal width, QPaintDevice *device) const
{
    const qreal lineH = QFontMetricsF(font, device).height();
    // An empty text still takes one line, so empty captions do not collapse the header band.
    if (text.isEmpty())
        return lineH;
    QTextLayout layout(layoutText(text), font, device);
    layout.setTextOption(wrapOption(Qt::AlignLeft));
    layout.beginLayout();
    qreal h = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width is held at one pixel or more, since the padding can exceed a narrow column's
        // width.
        line.setLineWidth(std::max<qreal>(width, 1));
        h += line.height();
    }
    layout.endLayout();
    return std::max(h, lineH);
}

void ReportEngine::measure(QPaintDevice *device, const QRectF &pageRect)
{
    m_pageRect = pageRect;
    m_m = Metrics();
    // unit is device pixels per millimetre, for example about 23.6 at 600 dpi; pad, the cell
    // padding, is 1.2 mm.
    m_m.unit = device->logicalDpiY() / 25.4;
    m_m.pad = 1.2 * m_m.unit;

    // Column edges: the columns share the page width in proportion to their widths.
    double total = 0;
    for (const ReportColumn &c : m_data.columns)
        total += std::max(c.width, 0.1);
    qreal x = pageRect.left();
    m_m.colX.clear();
    for (const ReportColumn &c : m_data.columns) {
        m_m.colX.append(x);
        // For example widths 6 and 18 out of a total of 92 take 6/92 and 18/92 of the page width.
        x += pageRect.width() * std::max(c.width, 0.1) / (total > 0 ? total : 1);
    }
    // colX ends with one more edge than there are columns; the last is set to the right edge so
    // rounding never leaves a gap.
    m_m.colX.append(pageRect.right());

    const auto cellWidth = [&](int c) { return m_m.colX[c + 1] - m_m.colX[c] - 2 * m_m.pad; };

    // Title band: the wrapped title plus 5 mm, of which paintPage leaves 3 mm below the text.
    m_m.titleH = m_data.title.isEmpty() ? 0 : textHeight(m_data.title, m_titleFont, pageRect.width(), device) + 5 * m_m.unit;
    qreal headerH = 0;
    for (int c = 0; c < m_data.columns.size(); ++c)
        headerH = std::max(headerH, textHeight(m_data.columns[c].caption, m_headerFont, cellWidth(c), device));
    // The tallest caption plus padding above and below; zero when there are no columns.
    m_m.headerH = m_data.columns.isEmpty() ? 0 : headerH + 2 * m_m.pad;
    m_m.summaryLineH = QFontMetricsF(m_bodyFont, device).height() + m_m.pad;
    m_m.footerH = QFontMetricsF(m_bodyFont, device).height() + 3 * m_m.unit;

    m_cells.clear();
    m_rowH.clear();
    m_cells.reserve(m_data.rows.size());
    m_rowH.reserve(m_data.rows.size());
    const QFontMetricsF bodyMetrics(m_bodyFont, device);
    const qreal lineH = bodyMetrics.height();
    for (const QVariantList &row : std::as_const(m_data.rows)) {
        QStringList texts;
        qreal h = lineH;
        for (int c = 0; c < m_data.columns.size(); ++c) {
            // A row with fewer values than columns gets empty cells.
            const QString t = ReportData::cellText(c < row.size() ? row[c] : QVariant(), m_data.columns[c].format);
            texts.append(t);
            // Short texts that fit on one line need no layout run (long lists stay fast).
            if (!t.isEmpty() && (t.contains(QLatin1Char('\n')) || bodyMetrics.horizontalAdvance(t) > cellWidth(c)))
                h = std::max(h, textHeight(t, m_bodyFont, cellWidth(c), device));
        }
        m_cells.append(texts);
        // Row height is the tallest cell, at least one body line, plus padding above and below.
        m_rowH.append(h + 2 * m_m.pad);
    }
}

int ReportEngine::paginate(QPaintDevice *device, const QRectF &pageRect)
{
    measure(device, pageRect);
    m_pages.clear();
    // Rows and summary must end above the footer band.
    const qreal bottom = pageRect.bottom() - m_m.footerH;
    // The summary needs its lines plus half a line of gap, the same half line paintPage skips
    // before it; for example two lines take 2.5 line heights.
    const qreal summaryH = m_data.summary.isEmpty() ? 0 : m_m.summaryLineH * (m_data.summary.size() + 0.5);

    Page page;
    page.title = true;
    page.firstRow = 0;
    qreal y = pageRect.top() + m_m.titleH + m_m.headerH;
    const int n = int(m_data.rows.size());
    for (int r = 0; r < n; ++r) {
        const qreal h = m_rowH[r];
        // A line that does not fit goes to the next page, unless the page has no line yet (a line
        // taller than a page is clipped rather than looping).
        if (y + h > bottom && page.rowCount > 0) {
            m_pages.append(page);
            page = Page();
            page.firstRow = r;
            // Continuation pages repeat the column header but not the title.
            y = pageRect.top() + m_m.headerH;
        }
        ++page.rowCount;
        y += h;
    }
    // A summary that does not fit under the last rows moves to a page of its own with no rows,
    // starting at row n.
    if (y + summaryH > bottom && page.rowCount > 0 && summaryH > 0) {
        m_pages.append(page);
        page = Page();
        page.firstRow = n;
    }
    // The last page always carries the summary flag, so zero rows still give one page with title,
    // header and any summary.
    page.summary = true;
    m_pages.append(page);
    return int(m_pages.size());
}

QVector<QPair<int, int>> ReportEngine::pageRows() const
{
    QVector<QPair<int, int>> out;
    for (const Page &p : m_pages)
        out.append({p.firstRow, p.rowCount});
    return out;
}

QString ReportEngine::footerText(int page) const
{
    switch (m_data.footer) {
    case ReportFooter::PageNumbers:
        // Page numbers are shown counting from one.
        return QStringLiteral("共 %1 页 / 第 %2 页").arg(pageCount()).arg(page + 1);
    case ReportFooter::PrintDate:
        return QStringLiteral("打印日期：") + m_data.printDate.toString(QStringLiteral("yyyy-MM-dd"));
    case ReportFooter::None:
        break;
    }
    return QString();
}

void ReportEngine::drawText(QPainter &p, const QRectF &rect, const QString &text, Qt::Alignment align, int page)
{
    if (text.isEmpty())
        return;
    p.drawText(rect, layoutText(text), wrapOption(align));
    // Records the text under its page, which needs m_painted sized to the page count first; empty
    // texts are neither drawn nor recorded.
    m_painted[page].append(text);
}

void ReportEngine::paintPage(QPainter &p, int pageIndex)
{
    const Page &page = m_pages[pageIndex];
    const QRectF pr = m_pageRect;
    const qreal pad = m_m.pad;
    QPen rule(Qt::black);
    // Rules are a quarter millimetre wide but never thinner than one device pixel.
    rule.setWidthF(std::max<qreal>(0.25 * m_m.unit, 1));
    p.setPen(rule);
    qreal y = pr.top();

    if (page.title && m_m.titleH > 0) {
        p.setFont(m_titleFont);
        drawText(p, QRectF(pr.left(), y, pr.width(), m_m.titleH - 3 * m_m.unit), m_data.title,
                 Qt::AlignHCenter | Qt::AlignVCenter, pageIndex);
        y += m_m.titleH;
    }

    const int ncol = int(m_data.columns.size());
    const auto cellRect = [&](int c, qreal top, qreal h) {
        return QRectF(m_m.colX[c] + pad, top + pad, m_m.colX[c + 1] - m_m.colX[c] - 2 * pad, h - 2 * pad);
    };
    const auto ruleRow = [&](qreal top, qreal h) {
        if (!m_data.ruled)
            return;
        p.drawRect(QRectF(m_m.colX[0], top, m_m.colX[ncol] - m_m.colX[0], h));
        for (int c = 1; c < ncol; ++c)
            p.drawLine(QPointF(m_m.colX[c], top), QPointF(m_m.colX[c], top + h));
    };

    // A summary-only page, with no rows and no title, gets no header band.
    if ((page.rowCount > 0 || page.title) && ncol > 0) {
        p.setFont(m_headerFont);
        for (int c = 0; c < ncol; ++c)
            drawText(p, cellRect(c, y, m_m.headerH), m_data.columns[c].caption, Qt::AlignHCenter | Qt::AlignVCenter, pageIndex);
        if (m_data.ruled)
            ruleRow(y, m_m.headerH);
        else
            p.drawLine(QPointF(pr.left(), y + m_m.headerH), QPointF(pr.right(), y + m_m.headerH));
        y += m_m.headerH;
    }

    p.setFont(m_bodyFont);
    const qreal bottom = pr.bottom() - m_m.footerH;
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
        // Normally the row's full height; only a row taller than the room left, alone on its page,
        // is cut short at the footer band.
        const qreal h = std::min(m_rowH[r], bottom - y);
        p.save();
        // The clip keeps wrapped text from running into the next row.
        p.setClipRect(QRectF(pr.left(), y, pr.width(), h));
        for (int c = 0; c < ncol; ++c)
            drawText(p, cellRect(c, y, h), m_cells[r][c], m_data.columns[c].align | Qt::AlignVCenter, pageIndex);
        p.restore();
        ruleRow(y, h);
        y += h;
    }

    if (page.summary && !m_data.summary.isEmpty()) {
        y += m_m.summaryLineH * 0.5;
        // Summary lines sit right-aligned in the right half of the page: a quarter of the width
        // for the label and a quarter for the value.
        const qreal labelW = pr.width() * 0.25;
        const qreal valueW = pr.width() * 0.25;
        for (const ReportSummaryLine &line : m_data.summary) {
            const qreal x = pr.right() - labelW - valueW;
            drawText(p, QRectF(x, y, labelW, m_m.summaryLineH), line.label, Qt::AlignRight | Qt::AlignVCenter, pageIndex);
            drawText(p, QRectF(x + labelW, y, valueW, m_m.summaryLineH), line.value, Qt::AlignRight | Qt::AlignVCenter, pageIndex);
            y += m_m.summaryLineH;
        }
    }

    const QString footer = footerText(pageIndex);
    if (!footer.isEmpty()) {
        // The footer text starts 2 mm below the top of the footer band; page numbers are centred,
        // the print date is right-aligned.
        const QRectF fr(pr.left(), pr.bottom() - m_m.footerH + 2 * m_m.unit, pr.width(), m_m.footerH - 2 * m_m.unit);
        drawText(p, fr, footer, m_data.footer == ReportFooter::PageNumbers ? Qt::AlignHCenter | Qt::AlignVCenter
                                                                          : Qt::AlignRight | Qt::AlignVCenter, pageIndex);
    }
}

bool ReportEngine::render(QPagedPaintDevice *device, const std::function<void(int)> &pageDone)
{
    QPainter p;
    if (!p.begin(device))
        return false;
    // The painter's origin is the printable area's top left.
    const QRectF area(0, 0, device->width(), device->height());
    paginate(device, area);
    m_painted = QVector<QStringList>(m_pages.size());
    for (int i = 0; i < m_pages.size(); ++i) {
        // Every page after the first starts a new sheet.
        if (i > 0)
            device->newPage();
        paintPage(p, i);
        if (pageDone)
            pageDone(i);
    }
    // The result is what QPainter::end reports.
    return p.end();
}

bool ReportEngine::writePdf(const QString &fileName, QString *error, int dpi)
{
    QPdfWriter writer(fileName);
    writer.setResolution(dpi);
    writer.setTitle(m_data.title);
    writer.setCreator(QStringLiteral("RaDoda"));
    // The layout is set before render starts painting, since it fixes the device size that the
    // pages are cut to.
    applyPageLayout(&writer);
    if (!render(&writer)) {
        // The error text is only filled in when rendering fails.
        if (error)
            *error = QStringLiteral("文件无法写入：") + fileName;
        return false;
    }
    return true;
}
