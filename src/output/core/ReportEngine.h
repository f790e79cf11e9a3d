#pragma once
// The banded report engine: lays a ReportData out on pages and paints them on any paged device (the
// preview, a printer, a PDF writer). Bands: company line, title and subtitle (first page), column
// header (every page with detail lines), detail lines, the closing summary block, and the page footer
// with "共 N 页 / 第 M 页" or "打印日期：" + date.
//
// Pages are laid out once, in the page's own units (tenths of a point) with fonts measured
// independently of any device, so the preview, the printer and the PDF show the same pages. Numbers,
// amounts, dates and account numbers never wrap: their columns take the width of their widest value
// and a value that still does not fit is printed in a smaller font; only text columns wrap.

#include "PagedDocument.h"
#include "ReportData.h"

#include <QFont>
#include <QPageLayout>
#include <QPen>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <functional>

class ReportEngine : public PagedDocument {
public:
    explicit ReportEngine(ReportData data);

    const ReportData &data() const { return m_data; }

    QString documentTitle() const override { return m_data.title; }
    // The page layout of the report: its paper, orientation and the house margins.
    QPageLayout pageLayout() const override;
    // Lays the pages out (once; later calls return the same count).
    int paginate() override;
    int pageCount() const { return int(m_pages.size()); }
    // Paints one page (0-based); see PagedDocument.
    void paintPage(QPainter &p, QPaintDevice *device, int page) override;

    // The footer text of a page (0-based).
    QString footerText(int page) const;
    // "第 N 页 共 M 页" of a page (0-based), shown in the header when the report asks for it.
    QString pageNumberText(int page) const;
    // Every text painted on each page, in painting order (for checks and search); filled by
    // paintPage when recording is on (the default).
    const QVector<QStringList> &paintedTexts() const { return m_painted; }
    void setRecordTexts(bool on) { m_record = on; }
    // The table lines painted on each page, top to bottom, as the texts of their cells: the carried
    // lines and the detail lines (filled with paintedTexts).
    const QVector<QVector<QStringList>> &paintedRows() const { return m_paintedRows; }
    // The caption of a column as printed on a page (0-based).
    QString caption(int column, int page) const;
    // Detail rows (first, count) on each page.
    QVector<QPair<int, int>> pageRows() const;
    // The column edges in layout units (left edge of each column, plus the right edge at the end).
    QVector<qreal> columnEdges() { paginate(); return m_colX; }
    // The font scale of a detail cell (1 when its value fits the column at the body size).
    qreal cellScale(int row, int column);
    // The lines a detail cell is printed on.
    QStringList cellLines(int row, int column);
    // The texts of the carried lines around the break after a page (0-based): the forward line at
    // its end (the brought line at the next page's top shows the same values).
    QStringList carriedTexts(int page, bool forward);

    // The body font family: a CJK face whose PDF text extracts as the printed characters.
    static QString fontFamily();
    // Whether that face has a bold style of its own (else bold is drawn by thickening).
    static bool hasBoldStyle();

private:
    struct Page {
        int firstRow = 0;
        int rowCount = 0;
        bool title = false;
        bool summary = false;
        bool forced = false;  // starts at a forced break: no carried lines around it
    };

    QFont font(qreal points, bool bold = false) const;
    qreal advance(const QString &text, const QFont &font) const;
    QStringList breakLines(const QString &text, const QFont &font, qreal width) const;
    void measure();
    void formatCells();
    bool keepsWhole(int column) const;
    qreal wholeWidth(int column) const;
    void placeColumns(const QVector<qreal> &need);
    void measureBands();
    void measureRows();
    qreal cellWidth(int c) const { return m_colX[c + 1] - m_colX[c] - 2 * m_pad; }
    void drawLines(QPainter &p, const QRectF &rect, const QStringList &lines, const QFont &font,
                   Qt::Alignment align, int page);
    void drawText(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment align,
                  int page);
    void drawWhole(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment align, int page,
                   qreal minScale = -1);
    // A report whose lines are read a page at a time (ReportData::source).
    bool paged() const { return m_data.source.enabled(); }
    // The lines the column widths are measured on: every line, or the source's widest ones.
    const QVector<QVariantList> &measuredRows() const { return paged() ? m_data.source.widest : m_data.rows; }
    // The texts of a detail line; a paged report reads the lines of its page first.
    const QStringList &cells(int row);
    qreal rowHeight(int row) const { return paged() ? m_lineH + 2 * m_pad : m_rowH[row]; }
    static QPen rulePen();
    static QPen thinPen();
    QRectF cellRect(int column, qreal top, qreal height) const;
    void ruleRow(QPainter &p, qreal top, qreal height) const;
    void paintTitle(QPainter &p, int page);
    void paintHeader(QPainter &p, qreal y, int page);
    qreal paintRows(QPainter &p, qreal y, int page);
    void paintRow(QPainter &p, int row, qreal y, qreal height, int page);
    void paintSummary(QPainter &p, qreal y, int page);
    void paintFooter(QPainter &p, int page);
    QStringList carryTexts(const Page &before, const QString &label) const;
    void paintCarry(QPainter &p, qreal y, const Page &before, const QString &label, int page);

    ReportData m_data;
    QFont m_companyFont, m_titleFont, m_subtitleFont, m_headerFont, m_bodyFont;
    QRectF m_pageRect;        // printable area in layout units, origin at its top left
    qreal m_pad = 0;
    qreal m_lineH = 0;        // one body line
    qreal m_titleH = 0;       // company line, title and subtitle
    qreal m_headerH = 0;
    qreal m_summaryH = 0;
    qreal m_footerH = 0;
    qreal m_carryH = 0;       // a carried line ("过次页", "承前页")
    QVector<qreal> m_colX;
    QVector<bool> m_whole;    // columns that never wrap
    QVector<QStringList> m_cells;   // the texts of lines m_cellsFirst ... (all lines unless paged)
    int m_cellsFirst = 0;
    QVector<qreal> m_rowH;
    QVector<Page> m_pages;
    QVector<QStringList> m_painted;
    QVector<QVector<QStringList>> m_paintedRows;
    bool m_laidOut = false;
    bool m_record = true;
    bool m_thicken = false;   // bold drawn twice: an image or screen, a face without bold
};
