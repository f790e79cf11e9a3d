#pragma once
// What a statistics chart shows (series, labels, title, legend) and how it looks (background, 3-D
// view, print margins and resolution). The chart windows edit these; ChartRenderer paints them.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

struct ChartSeries {
    QString name;
    QColor color;            // invalid: palette colour
    QVector<double> values;  // one per label
};

struct ChartData {
    enum Kind { Pie, Bar, Line };
    enum LegendAlign { LegendLeft, LegendRight, LegendTop, LegendBottom };

    Kind kind = Pie;
    QStringList title;       // lines, top to bottom
    QFont titleFont;         // family and point size; empty family = the chart font
    QStringList labels;      // category labels (slices, bars, points)
    QVector<ChartSeries> series;
    LegendAlign legend = LegendRight;
    bool marksVisible = true;  // values written at the bars
    bool colorEach = true;     // a single bar series gives each bar its own colour

    static QColor paletteColor(int i);
};

struct ChartSettings {
    QColor background = QColor(255, 255, 255);
    bool gradientVisible = false;
    QColor gradientStart = QColor(255, 255, 255);
    QColor gradientEnd = QColor(192, 192, 192);
    bool legendVisible = true;
    bool view3D = true;
    int zoom3D = 100;      // percent, 100 = normal (0..200)
    int elevation = 30;    // degrees (0..360)
    int rotation = 0;      // 0..100
    int hOffset = 0;       // 0..100
    int vOffset = 0;       // 0..100
    // Print margins in whole percent of the page: left, top, right, bottom.
    int marginLeft = 5;
    int marginTop = 5;
    int marginRight = 5;
    int marginBottom = 5;
    bool printProportional = true;
    int printResolution = 0; // -100 ("细微") .. 0 ("普通")

    // The view zoom of the chart page ("放大", "缩小"), percent; not a dialog setting.
    double viewZoom = 100;

    QVariantMap toMap() const;
    static ChartSettings fromMap(const QVariantMap &map);
    bool operator==(const ChartSettings &o) const = default;
};
