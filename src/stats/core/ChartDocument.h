#pragma once
// A chart on one sheet of paper, as a document of pages: the chart preview's printer, the PDF file
// (PagedDocument::writePdf, no printer needed) and the report preview all paint it through the one
// chart painter, at the chart's margins (whole percent of the sheet) and print resolution.

#include "ChartData.h"
#include "ChartPrintLayout.h"
#include "PagedDocument.h"

#include <QPageSize>

class ChartDocument : public PagedDocument {
public:
    ChartDocument(ChartData data, ChartSettings settings, QPageLayout::Orientation orientation = QPageLayout::Landscape,
                  QPageSize::PageSizeId paper = QPageSize::A4);

    // The chart's title lines joined ("2024年度收支分类汇总"), "统计图" without a title.
    QString documentTitle() const override;
    // The whole sheet: the chart's own margins stand for the page's.
    QPageLayout pageLayout() const override;
    int paginate() override { return 1; }
    void paintPage(QPainter &p, QPaintDevice *device, int page) override;

    // Paints the chart on a sheet of the given size in device pixels at the device's resolution,
    // inside the margins (also the chart preview's printer).
    static void paintSheet(QPainter &p, const QSizeF &sheet, double dpi, const ChartData &data, const ChartSettings &settings,
                           const ChartPrintLayout::Margins &margins);
    static ChartPrintLayout::Margins margins(const ChartSettings &settings);

private:
    ChartData m_data;
    ChartSettings m_settings;
    QPageLayout::Orientation m_orientation;
    QPageSize::PageSizeId m_paper;
};
