#pragma once
// The geometry of the chart print preview: the sheet drawn for a page, the chart rectangle at the
// margins, the margin rule, dragging the rectangle, and proportional margins.

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace ChartPrintLayout {

// Margins in whole percent of the page: left, top, right, bottom.
struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margins &) const = default;
};

// A margin may take a value only when it and the opposite margin stay below 100 together.
bool marginAllowed(int value, int opposite);

// The sheet for a page of the given size inside the area: portrait pages are 90 % of the area's
// height, centred horizontally, 5 % of the height from the top; landscape (and square) pages 90 %
// of the width, centred vertically, 5 % of the width from the left.
QRectF sheetRect(const QSizeF &area, const QSizeF &page);

QRectF chartRect(const QRectF &sheet, const Margins &m);

// Edges hit by a point: within 4 pixels of an edge resizes from it (a corner, both); inside the
// rectangle moves it.
enum Edge { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, Move = 16 };
int hitTest(const QRectF &chart, const QPointF &pos, double grip = 4);

// The margins after dragging by delta from the margins at the drag's start: edges do not cross the
// opposite edge nor leave the sheet, a moved rectangle stays on the sheet; whole percents, rounded.
Margins drag(const QRectF &sheet, const Margins &start, int edges, const QPointF &delta);

// Margins that give the chart the aspect ratio (width / height) on the page, as large as fits
// inside a 5 % border, centred.
Margins proportional(const QSizeF &page, double chartAspect);

} // namespace ChartPrintLayout
