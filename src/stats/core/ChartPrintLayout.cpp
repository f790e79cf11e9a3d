/*
 * Pure geometry for the chart print preview, all margins in whole percent of the sheet. sheetRect
 * fits the page drawing into the view, chartRect turns margins into the chart rectangle, and
 * hitTest picks the edges under the cursor. drag then turns a pointer delta from the drag's start
 * into new margins. marginAllowed and proportional give margin rules and defaults.
 */
#include "ChartPrintLayout.h"

#include <algorithm>
#include <cmath>

namespace ChartPrintLayout {

bool marginAllowed(int value, int opposite)
{
    // Strictly below 100, so 50 and 49 pass but 50 and 50 do not; negative values never pass.
    return value >= 0 && opposite >= 0 && value + opposite < 100;
}

QRectF sheetRect(const QSizeF &area, const QSizeF &page)
{
    if (page.width() <= 0 || page.height() <= 0 || area.isEmpty())
        return QRectF();
    // A square page fails this test and takes the landscape branch.
    if (page.height() > page.width()) {
        // Area 1000x800 with an A4 portrait page (210x297): h = 720, w ≈ 509.1, x ≈ 245.5, y = 40.
        const double h = area.height() * 0.9;
        const double w = h * page.width() / page.height();
        return QRectF((area.width() - w) / 2, area.height() * 0.05, w, h);
    }
    const double w = area.width() * 0.9;
    const double h = w * page.height() / page.width();
    return QRectF(area.width() * 0.05, (area.height() - h) / 2, w, h);
}

QRectF chartRect(const QRectF &sheet, const Margins &m)
{
    // A 1000-wide sheet at left and right margins of 5 gives edges 50 and 950 pixels past the
    // sheet's left.
    const double l = sheet.left() + sheet.width() * m.left / 100.0;
    const double t = sheet.top() + sheet.height() * m.top / 100.0;
    const double r = sheet.right() - sheet.width() * m.right / 100.0;
    const double b = sheet.bottom() - sheet.height() * m.bottom / 100.0;
    return QRectF(QPointF(l, t), QPointF(r, b));
}

int hitTest(const QRectF &c, const QPointF &pos, double grip)
{
    // The bands are widened by the grip so that a point just outside a corner still hits both
    // edges.
    const bool inY = pos.y() >= c.top() - grip && pos.y() <= c.bottom() + grip;
    const bool inX = pos.x() >= c.left() - grip && pos.x() <= c.right() + grip;
    int edges = None;
    // Only one horizontal edge is reported; when both lie within the grip of a narrow rectangle,
    // left wins, and likewise top over bottom.
    if (inY && std::fabs(pos.x() - c.left()) <= grip)
        edges |= Left;
    else if (inY && std::fabs(pos.x() - c.right()) <= grip)
        edges |= Right;
    if (inX && std::fabs(pos.y() - c.top()) <= grip)
        edges |= Top;
    else if (inX && std::fabs(pos.y() - c.bottom()) <= grip)
        edges |= Bottom;
    // Move only when no edge was hit and the point lies inside.
    if (edges == None && c.contains(pos))
        edges = Move;
    return edges;
}

Margins drag(const QRectF &sheet, const Margins &start, int edges, const QPointF &delta)
{
    if (sheet.width() <= 0 || sheet.height() <= 0)
        return start;
    // Work in percent of the sheet.
    const double dx = delta.x() / sheet.width() * 100.0;
    const double dy = delta.y() / sheet.height() * 100.0;
    // r and b are edge positions measured from the sheet's left and top, not margins.
    double l = start.left, t = start.top, r = 100.0 - start.right, b = 100.0 - start.bottom; // edges
    if (edges & Move) {
        const double w = r - l, h = b - t;
        // Width and height stay fixed; with margins 5 and 5 (width 90) a move of +10 stops at l =
        // 10.
        l = std::clamp(l + dx, 0.0, 100.0 - w);
        t = std::clamp(t + dy, 0.0, 100.0 - h);
        r = l + w;
        b = t + h;
    } else {
        // An edge stops one percent short of the opposite edge and at the sheet's border.
        if (edges & Left)
            l = std::clamp(l + dx, 0.0, r - 1);
        if (edges & Right)
            r = std::clamp(r + dx, l + 1, 100.0);
        if (edges & Top)
            t = std::clamp(t + dy, 0.0, b - 1);
        if (edges & Bottom)
            b = std::clamp(b + dy, t + 1, 100.0);
    }
    Margins m;
    m.left = int(std::lround(l));
    m.top = int(std::lround(t));
    m.right = int(std::lround(100.0 - r));
    m.bottom = int(std::lround(100.0 - b));
    // Rounding must not make the pair reach 100.
    if (m.left + m.right >= 100)
        m.right = 99 - m.left;
    if (m.top + m.bottom >= 100)
        m.bottom = 99 - m.top;
    return m;
}

Margins proportional(const QSizeF &page, double aspect)
{
    Margins m{5, 5, 5, 5};
    // An empty page or non-positive aspect keeps the 5 % defaults.
    if (page.width() <= 0 || page.height() <= 0 || aspect <= 0)
        return m;
    const double availW = page.width() * 0.9, availH = page.height() * 0.9;
    double w = availW, h = w / aspect;
    if (h > availH) {
        h = availH;
        w = h * aspect;
    }
    // A 297x210 page with aspect 2 gives w = 267.3, h = 133.65, so margins are 5 left and right,
    // 18 top and bottom.
    const double sideX = (page.width() - w) / 2 / page.width() * 100.0;
    const double sideY = (page.height() - h) / 2 / page.height() * 100.0;
    m.left = m.right = int(std::lround(sideX));
    m.top = m.bottom = int(std::lround(sideY));
    return m;
}

} // namespace ChartPrintLayout
