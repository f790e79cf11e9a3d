#pragma once
// The one chart painter of the program: pie, bar and line charts with title, legend and axes, flat
// or in an oblique 3-D view (depth from zoom, elevation and rotation, moved by the offsets). The
// screen, the saved pictures, the print preview sheet and the printer all paint through it.

#include "ChartData.h"

#include <QRectF>

class QPainter;

#include <QVector>

namespace ChartRenderer {

// Where the parts of a bar or line chart were painted, in chart pixels (for checks).
struct ChartGeometry {
    QRectF plot;
    QVector<QRectF> bars;          // series by series, label by label
    QVector<QRectF> marks;         // value marks
    QVector<QRectF> labels;        // category labels shown
    QVector<double> labelCentres;  // the centre of every category's slot
    QVector<QPointF> points;       // line points, series by series
    bool marksUpright = false;     // value marks written bottom to top (too wide to stand side by side)
    QStringList markTexts;         // the texts of the marks, as marks
    QVector<QRectF> sliceLabels;   // pie: the label of each slice shown, with its text
    QStringList sliceTexts;
    QStringList legendTexts;       // the legend's lines
    double smallestText = 0;       // pixel size of the smallest font used
};

// The share of a pie slice in the whole ("12.34%"): slices are as large as their amounts whatever
// their sign (an expense summary's amounts are negative); "<0.01%" for a slice smaller than that.
QString shareText(const QVector<double> &values, int i);

// Paints the chart into rect. scale: device pixels per chart pixel (1 on screen; a printer page
// passes its resolution over 96 dpi, adjusted by the print resolution). geometry, when given,
// receives where the bars, marks, labels and points went. minTextPx: no text is set smaller (in
// chart pixels); printing passes printedTextFloor().
void paint(QPainter &p, const QRectF &rect, const ChartData &data, const ChartSettings &settings, double scale = 1.0,
           ChartGeometry *geometry = nullptr, double minTextPx = 0);

// The scale for a device of the given resolution and a print resolution (-100 fine .. 0 normal):
// at 0 the chart looks as on screen; at -100 lines are half as large on the page.
double printScale(double deviceDpi, int printResolution);

// The least text size, in chart pixels, that prints at 9 pt at the given print resolution: titles,
// legends and axis texts stay legible on paper however fine the chart is printed.
double printedTextFloor(int printResolution);
constexpr double MinPrintedTextPt = 9;

// A value as the axes and marks show it: thousands separators, no decimals that say nothing
// ("100,000", "1,234.5", "-0.05").
QString valueText(double v);

// The 3-D depth offset of the settings for a plot of the given size (zero vector when flat).
QPointF depthVector(const ChartSettings &s, const QSizeF &plot);

} // namespace ChartRenderer
