#pragma once
// The chart widget of the statistics windows: holds the chart's data and look, paints them with
// ChartRenderer, zooms, and saves pictures (PNG, SVG).

#include "ChartData.h"

#include <QWidget>

class TChartView : public QWidget {
    Q_OBJECT
public:
    explicit TChartView(QWidget *parent = nullptr);

    const ChartData &data() const { return m_data; }
    void setData(const ChartData &data);
    const ChartSettings &settings() const { return m_settings; }
    void setSettings(const ChartSettings &settings);

    // "放大" 110 %, "缩小" 90 % of the current zoom; restore to 100 %.
    void zoomBy(double factor);
    void restoreZoom();
    bool isZoomed() const { return m_settings.viewZoom != 100; }

    // Renders the chart into an image of the widget's size.
    QImage toImage() const;
    // Saves as PNG or SVG, by the extension. False when the file cannot be written.
    bool savePicture(const QString &fileName) const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChartData m_data;
    ChartSettings m_settings;
};
