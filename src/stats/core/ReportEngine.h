#pragma once
// The banded report engine: lays a ReportData out on pages of a paged device (a printer, a PDF
// writer) and paints it. Bands: title (first page), column header (every page with detail lines),
// detail lines wrapped inside their column, the closing summary block, and the page footer with
// "共 N 页 / 第 M 页" or "打印日期：" + date.

#include "ReportData.h"

#include <QFont>
#include <QRectF>
#include <QPageLayout>
#include <QStringList>
#include <QVector>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

class ReportEngine {
public:
    explicit ReportEngine(ReportData data);

    const ReportData &data() const { return m_data; }

    // The page layout of the report: its paper, orientation and the house margins.
    QPageLayout pageLayout() const;
    // Sets the device's page layout to pageLayout().
    void applyPageLayout(QPagedPaintDevice *device) const;

    // Computes the pages for the device's current page layout and resolution; returns the count.
    int paginate(QPaintDevice *device, const QRectF &pageRect);
    int pageCount() const { return int(m_pages.size()); }

    // Paginates and paints every page on the device (newPage between pages). False when the
    // painter cannot start on the device. pageDone is called after each page (0-based).
    bool render(QPagedPaintDevice *device, const std::function<void(int)> &pageDone = {});
    // Writes the report as a PDF file at the given resolution. False with a reason in *error.
    bool writePdf(const QString &fileName, QString *error = nullptr, int dpi = 600);

    // The footer text of a page (0-based) of the last pagination.
    QString footerText(int page) const;
    // Every text painted on each page by the last render, in painting order (for checks and search).
    const QVector<QStringList> &paintedTexts() const { return m_painted; }
    // Detail rows (first, count) on each page of the last pagination.
    QVector<QPair<int, int>> pageRows() const;

    // The body font family: a Song (serif) CJK face when the system has one.
    static QString fontFamily();

private:
    struct Page {
        int firstRow = 0;
        int rowCount = 0;
        bool title = false;
        bool summary = false;
    };
    struct Metrics {
        qreal unit = 1;       // device pixels per millimetre
        qreal pad = 1;
        qreal titleH = 0;
        qreal headerH = 0;
        qreal summaryLineH = 0;
        qreal footerH = 0;
        QVector<qreal> colX; // left edge of each column, plus the right edge at the end
    };

    void measure(QPaintDevice *device, const QRectF &pageRect);
    qreal textHeight(const QString &text, const QFont &font, qreal width, QPaintDevice *device) const;
    void paintPage(QPainter &p, int page);
    void drawText(QPainter &p, const QRectF &rect, const QString &text, Qt::Alignment align, int page);

    ReportData m_data;
    QFont m_titleFont;
    QFont m_headerFont;
    QFont m_bodyFont;
    QRectF m_pageRect;
    Metrics m_m;
    QVector<qreal> m_rowH;
    QVector<QStringList> m_cells;
    QVector<Page> m_pages;
    QVector<QStringList> m_painted;
};
