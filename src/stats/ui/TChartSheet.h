#pragma once
// The sheet of the chart print preview: the page as a white sheet with a shadow, the chart drawn in
// its rectangle at the margins as it will print, dotted margin lines, and dragging of the rectangle.

#include "ChartData.h"
#include "ChartPrintLayout.h"

#include <QWidget>

class TChartSheet : public QWidget {
    Q_OBJECT
public:
    explicit TChartSheet(QWidget *parent = nullptr);

    void setPage(const QSizeF &pagePoints);
    void setChart(const ChartData &data, const ChartSettings &settings);
    void setShowMargins(bool on);
    bool showMargins() const { return m_showMargins; }

    QRectF sheetRect() const;
    QRectF chartRect() const;

signals:
    // The rectangle was dragged to new margins.
    void marginsDragged(const ChartPrintLayout::Margins &margins);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ChartPrintLayout::Margins margins() const;

    QSizeF m_page{842, 595};
    ChartData m_data;
    ChartSettings m_settings;
    bool m_showMargins = true;
    int m_dragEdges = 0;
    QPointF m_dragStart;
    ChartPrintLayout::Margins m_dragMargins;
};
