#include "ChartRenderer.h"

#include "ReportEngine.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QColor ChartData::paletteColor(int i)
{
    // Calm colours that stay apart on screen and, by their lightness, in grey print: the first eight
    // lie at least 18 grey levels apart (of 255) and neighbours far more, so that slices side by side
    // differ on a black-and-white printer. The first two (income, expense) are a dark blue and a
    // light orange.
    static const QColor colors[] = {QColor(0x2F, 0x5D, 0x8C), QColor(0xF2, 0x9E, 0x4C), QColor(0xC4, 0x45, 0x4D),
                                    QColor(0xA0, 0xCB, 0xE8), QColor(0x66, 0xAE, 0x5C), QColor(0xF5, 0xDC, 0x7A),
                                    QColor(0x3A, 0x3D, 0x48), QColor(0xA0, 0x8B, 0xC4), QColor(0x3F, 0x8F, 0x8A),
                                    QColor(0x9B, 0xD1, 0x8F), QColor(0xB0, 0x7A, 0x5A), QColor(0xE8, 0x8E, 0xA6)};
    const int n = int(sizeof(colors) / sizeof(colors[0]));
    return colors[((i % n) + n) % n];
}

QVariantMap ChartSettings::toMap() const
{
    return QVariantMap{{"Background", background.name()}, {"GradientVisible", gradientVisible},
                       {"GradientStart", gradientStart.name()}, {"GradientEnd", gradientEnd.name()},
                       {"LegendVisible", legendVisible}, {"View3D", view3D}, {"Zoom3D", zoom3D},
                       {"Elevation", elevation}, {"Rotation", rotation}, {"HOffset", hOffset}, {"VOffset", vOffset},
                       {"MarginLeft", marginLeft}, {"MarginTop", marginTop}, {"MarginRight", marginRight},
                       {"MarginBottom", marginBottom}, {"PrintProportional", printProportional},
                       {"PrintResolution", printResolution}};
}

ChartSettings ChartSettings::fromMap(const QVariantMap &m)
{
    ChartSettings s;
    const auto color = [&](const char *key, QColor def) {
        const QColor c(m.value(QLatin1String(key)).toString());
        return c.isValid() ? c : def;
    };
    const auto num = [&](const char *key, int def, int lo, int hi) {
        bool ok = false;
        const int v = m.value(QLatin1String(key)).toInt(&ok);
        return ok ? std::clamp(v, lo, hi) : def;
    };
    const auto flag = [&](const char *key, bool def) { return m.contains(QLatin1String(key)) ? m.value(QLatin1String(key)).toBool() : def; };
    s.background = color("Background", s.background);
    s.gradientVisible = flag("GradientVisible", s.gradientVisible);
    s.gradientStart = color("GradientStart", s.gradientStart);
    s.gradientEnd = color("GradientEnd", s.gradientEnd);
    s.legendVisible = flag("LegendVisible", s.legendVisible);
    s.view3D = flag("View3D", s.view3D);
    s.zoom3D = num("Zoom3D", s.zoom3D, 0, 200);
    s.elevation = num("Elevation", s.elevation, 0, 360);
    s.rotation = num("Rotation", s.rotation, 0, 100);
    s.hOffset = num("HOffset", s.hOffset, 0, 100);
    s.vOffset = num("VOffset", s.vOffset, 0, 100);
    s.marginLeft = num("MarginLeft", s.marginLeft, 0, 99);
    s.marginTop = num("MarginTop", s.marginTop, 0, 99);
    s.marginRight = num("MarginRight", s.marginRight, 0, 99);
    s.marginBottom = num("MarginBottom", s.marginBottom, 0, 99);
    // A stored pair that fills the page is not a usable margin.
    if (s.marginLeft + s.marginRight >= 100)
        s.marginLeft = s.marginRight = 5;
    if (s.marginTop + s.marginBottom >= 100)
        s.marginTop = s.marginBottom = 5;
    s.printProportional = flag("PrintProportional", s.printProportional);
    s.printResolution = num("PrintResolution", s.printResolution, -100, 0);
    return s;
}

namespace ChartRenderer {

namespace {

constexpr double Pi = 3.14159265358979323846;

// The fonts of one painting: never below the floor, the smallest one noted for the checks.
struct ChartFonts {
    double floor = 0;
    ChartGeometry *geometry = nullptr;

    QFont sized(QFont f, double pixelSize) const
    {
        const int px = std::max({1, int(std::lround(pixelSize)), int(std::ceil(floor - 1e-9))});
        f.setPixelSize(px);
        if (geometry && (geometry->smallestText <= 0 || px < geometry->smallestText))
            geometry->smallestText = px;
        return f;
    }
    QFont font(double pixelSize, bool bold = false) const
    {
        QFont f(ReportEngine::fontFamily());
        f.setBold(bold);
        return sized(f, pixelSize);
    }
};

struct LegendItem {
    QColor color;
    QString text;
};

// A round step for an axis from 0 (or the minimum) to the maximum.
double niceStep(double range)
{
    if (range <= 0)
        return 1;
    const double raw = range / 5;
    const double mag = std::pow(10, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    const double step = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    return step * mag;
}

QColor seriesColor(const ChartData &d, int s)
{
    const QColor c = d.series.value(s).color;
    return c.isValid() ? c : ChartData::paletteColor(s);
}

QColor itemColor(const ChartData &d, int s, int i)
{
    if (d.kind == ChartData::Pie || (d.series.size() == 1 && d.colorEach && d.kind == ChartData::Bar))
        return ChartData::paletteColor(i);
    return seriesColor(d, s);
}

QVector<LegendItem> legendItems(const ChartData &d)
{
    QVector<LegendItem> items;
    if (d.series.isEmpty())
        return items;
    if (d.kind == ChartData::Pie || (d.kind == ChartData::Bar && d.series.size() == 1 && d.colorEach)) {
        const QVector<double> &v = d.series[0].values;
        for (int i = 0; i < d.labels.size(); ++i) {
            QString t = d.labels[i];
            // A pie's legend gives every slice's amount and share, the smallest ones too.
            if (d.kind == ChartData::Pie)
                t += QStringLiteral("  ") + valueText(v.value(i)) + QStringLiteral("  ") + shareText(v, i);
            items.append({itemColor(d, 0, i), t});
        }
    } else {
        for (int s = 0; s < d.series.size(); ++s)
            items.append({seriesColor(d, s), d.series[s].name});
    }
    return items;
}

// Paints the legend inside box and returns the room it took from the chart's area.
QRectF placeLegend(QPainter &p, const QRectF &area, const QVector<LegendItem> &items, ChartData::LegendAlign align, bool paint,
                   const ChartFonts &fonts)
{
    if (items.isEmpty())
        return QRectF();
    const QFont f = fonts.font(12);
    const QFontMetricsF fm(f);
    const double sw = 12, gap = 6, lineH = std::max(fm.height(), sw) + 4;
    double maxW = 0;
    for (const LegendItem &it : items)
        maxW = std::max(maxW, fm.horizontalAdvance(it.text));
    const bool vertical = align == ChartData::LegendLeft || align == ChartData::LegendRight;
    // A side legend longer than the chart is high runs on in further columns when they have room
    // for their texts (else its last lines are cut off at the chart's edge).
    const double columnNeeds = sw + gap + maxW + 16;
    int perColumn = std::max(1, int((area.height() - 10) / lineH));
    int columns = int((items.size() + perColumn - 1) / perColumn);
    if (columns * columnNeeds > area.width() * 0.6) {
        columns = 1;
        perColumn = int(items.size());
    }
    QRectF box;
    if (vertical) {
        const double w = std::min(area.width() * (columns > 1 ? 0.6 : 0.4), columnNeeds * columns);
        const double h = std::min(area.height(), lineH * std::min<int>(perColumn, int(items.size())) + 10);
        const double x = align == ChartData::LegendLeft ? area.left() + 6 : area.right() - w - 6;
        box = QRectF(x, area.center().y() - h / 2, w, h);
    } else {
        double totalW = 0;
        for (const LegendItem &it : items)
            totalW += sw + gap + fm.horizontalAdvance(it.text) + 14;
        const double w = std::min(area.width() - 12, totalW + 10);
        const int rows = std::max(1, int(std::ceil(totalW / std::max(1.0, w - 10))));
        const double h = lineH * rows + 8;
        const double y = align == ChartData::LegendTop ? area.top() + 4 : area.bottom() - h - 4;
        box = QRectF(area.center().x() - w / 2, y, w, h);
    }
    if (paint) {
        p.save();
        p.setFont(f);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.setClipRect(box);
        double x = box.left() + 5, y = box.top() + 5;
        const double columnW = box.width() / columns;
        for (int i = 0; i < items.size(); ++i) {
            const LegendItem &it = items[i];
            const double tw = fm.horizontalAdvance(it.text);
            if (vertical) {
                x = box.left() + 5 + (i / perColumn) * columnW;
                y = box.top() + 5 + (i % perColumn) * lineH;
            }
            if (!vertical && x + sw + gap + tw > box.right() && x > box.left() + 5) {
                x = box.left() + 5;
                y += lineH;
            }
            p.setBrush(it.color);
            p.drawRect(QRectF(x, y + (lineH - sw) / 2, sw, sw));
            p.drawText(QRectF(x + sw + gap, y, box.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, it.text);
            if (!vertical)
                x += sw + gap + tw + 14;
        }
        p.restore();
    }
    return box;
}

// A slice's label beside the pie: where its leader line starts on the rim, where the label stands.
struct SliceLabel {
    int slice = 0;
    QPointF rim;
    double y = 0;
    double size = 0;
    QString text;
};

// Labels of one side of the pie, from the top down, moved apart to a line each within the plot's
// height; when more labels than lines would fit, the smallest slices' labels are left out (the
// legend still lists them).
QVector<SliceLabel> spreadLabels(QVector<SliceLabel> side, const QRectF &plot, double lineH)
{
    const int room = std::max(0, int(plot.height() / lineH));
    if (side.size() > room) {
        std::sort(side.begin(), side.end(), [](const SliceLabel &a, const SliceLabel &b) { return a.size > b.size; });
        side.resize(room);
    }
    std::sort(side.begin(), side.end(), [](const SliceLabel &a, const SliceLabel &b) { return a.rim.y() < b.rim.y(); });
    double next = plot.top() + lineH / 2;
    for (SliceLabel &l : side) {
        l.y = std::max(l.rim.y(), next);
        next = l.y + lineH;
    }
    double last = plot.bottom() - lineH / 2;
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
        it->y = std::min(it->y, last);
        last = it->y - lineH;
    }
    return side;
}

void paintPie(QPainter &p, const QRectF &plot, const ChartData &d, const ChartSettings &s, const ChartFonts &fonts,
              bool legendShown, ChartGeometry *geometry)
{
    if (d.series.isEmpty())
        return;
    const QVector<double> &v = d.series[0].values;
    double total = 0;
    for (double x : v)
        total += std::fabs(x);
    if (total <= 0)
        return;
    // Labels beside the pie: name and share, the amount too when no legend gives it.
    const QFont f = fonts.font(12);
    const QFontMetricsF fm(f);
    const double lineH = fm.height() + 2;
    const double labelW = std::min(plot.width() * 0.26, 4 + [&] {
        double w = 0;
        for (int i = 0; i < v.size(); ++i)
            w = std::max(w, fm.horizontalAdvance(d.labels.value(i) + QStringLiteral(" ") + valueText(v[i]) + QStringLiteral(" 00.00%")));
        return w;
    }());
    const double leader = 14;
    const QRectF pieArea = plot.adjusted(labelW + leader, 0, -labelW - leader, 0);

    const bool deep = s.view3D;
    const double e = s.elevation * Pi / 180;
    // Tilt: the 3-D pie is seen from above at the elevation; its side is as high as the depth.
    const double tilt = deep ? std::max(0.25, std::fabs(std::cos(e))) : 1.0;
    const double thick = deep ? std::min(plot.height() * 0.25, 0.12 * std::min(pieArea.width(), plot.height()) * std::fabs(std::sin(e)) + 4) : 0;
    const double side = std::max(8.0, std::min(pieArea.width() * 0.95, (plot.height() * 0.9 - thick) / tilt));
    const QRectF top(plot.center().x() - side / 2, plot.center().y() - side * tilt / 2 - thick / 2, side, side * tilt);
    const double rot = s.view3D ? s.rotation * 3.6 : 0;

    const auto slices = [&](const QRectF &r, bool dark) {
        double start = 90 + rot;
        for (int i = 0; i < v.size(); ++i) {
            const double span = std::fabs(v[i]) / total * 360;
            QColor c = itemColor(d, 0, i);
            p.setBrush(dark ? c.darker(150) : c);
            p.setPen(QPen(dark ? c.darker(170) : QColor(0, 0, 0), 1));
            p.drawPie(r, int(std::lround(start * 16)), int(std::lround(span * 16)));
            start += span;
        }
    };
    // The side: layers from the bottom up, then the lit top.
    for (int k = int(thick); k > 0; k -= 1)
        slices(top.translated(0, k), true);
    slices(top, false);

    QVector<SliceLabel> left, right;
    double start = 90 + rot;
    for (int i = 0; i < v.size(); ++i) {
        const double span = std::fabs(v[i]) / total * 360;
        const double mid = (start + span / 2) * Pi / 180;
        start += span;
        if (span <= 0)
            continue;
        SliceLabel l;
        l.slice = i;
        l.size = span;
        l.rim = QPointF(top.center().x() + side / 2 * std::cos(mid), top.center().y() - side * tilt / 2 * std::sin(mid));
        // The name gives way when the label is too long; the amount and the share stay whole.
        const QString tail = QStringLiteral(" ") + (legendShown ? QString() : valueText(v[i]) + QStringLiteral(" ")) + shareText(v, i);
        l.text = fm.elidedText(d.labels.value(i), Qt::ElideRight, std::max(0.0, labelW - fm.horizontalAdvance(tail))) + tail;
        (std::cos(mid) >= 0 ? right : left).append(l);
    }
    p.setFont(f);
    for (const bool onRight : {false, true}) {
        for (const SliceLabel &l : spreadLabels(onRight ? right : left, plot, lineH)) {
            const double edge = onRight ? top.right() + leader : top.left() - leader;
            const double tw = fm.horizontalAdvance(l.text);
            const QRectF box(onRight ? edge + 3 : edge - 3 - tw, l.y - lineH / 2, tw, lineH);
            p.setPen(QPen(QColor(90, 90, 90), 1));
            p.drawPolyline(QPolygonF{l.rim, QPointF(edge - (onRight ? leader / 2 : -leader / 2), l.y), QPointF(edge, l.y)});
            p.setPen(Qt::black);
            p.drawText(box, (onRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, l.text);
            if (geometry) {
                geometry->sliceLabels.append(box);
                geometry->sliceTexts.append(l.text);
            }
        }
    }
}

// Category labels keep to their slot: elided when longer, and only every k-th one when the slots
// are too narrow for even a short label.
int labelStride(const QFontMetricsF &fm, double slot)
{
    const double least = fm.horizontalAdvance(QStringLiteral("一月…")) + 4;
    return slot >= least ? 1 : int(std::ceil(least / std::max(1.0, slot)));
}

QString categoryLabelText(const QFontMetricsF &fm, double width, const QString &label)
{
    return fm.elidedText(label, Qt::ElideRight, std::max(1.0, width - 4));
}

QRectF categoryLabelRect(const QFontMetricsF &fm, const QRectF &plot, double slot, int i, const QString &text)
{
    const double w = std::min(slot - 4, fm.horizontalAdvance(text));
    const double cx = plot.left() + (i + 0.5) * slot;
    return QRectF(cx - w / 2, plot.bottom() + 3, w, fm.height() + 2);
}

QVector<QRectF> barRects(const QRectF &plot, const ChartData &d, double lo, double hi)
{
    const int n = int(d.labels.size());
    const int m = int(d.series.size());
    QVector<QRectF> out(n * m);
    if (n == 0 || m == 0)
        return out;
    const double slot = plot.width() / n;
    const double group = slot * 0.7;
    const double bw = group / m;
    const auto yOf = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };
    const double zeroY = yOf(std::clamp(0.0, lo, hi));
    for (int k = 0; k < m; ++k) {
        for (int i = 0; i < n; ++i) {
            const double v = d.series[k].values.value(i);
            const double x = plot.left() + i * slot + (slot - group) / 2 + k * bw;
            // A hair of room between neighbours so that their outlines do not touch.
            out[k * n + i] = QRectF(QPointF(x + 0.5, std::min(yOf(v), zeroY)), QPointF(x + bw - 0.5, std::max(yOf(v), zeroY)));
        }
    }
    return out;
}

// Where a bar's value mark goes: above the bar, below a negative one; lying, or standing upright
// (written bottom to top) when lying marks would run into each other.
QRectF markRect(const QRectF &bar, double v, double textW, const QFontMetricsF &fm, const QPointF &depth, bool upright)
{
    const double top = bar.top() + std::min(0.0, depth.y() * 0.6);
    const double h = fm.height() + 2;
    const QSizeF size = upright ? QSizeF(h, textW) : QSizeF(textW, h);
    const double x = bar.center().x() - size.width() / 2;
    return v < 0 ? QRectF(QPointF(x, bar.bottom() + 2), size) : QRectF(QPointF(x, top - size.height() - 2), size);
}

// Whether lying marks would run into each other: the widest mark against the distance between
// neighbouring bars.
bool marksUpright(const ChartData &d, const QFontMetricsF &fm, double plotWidth)
{
    const int n = int(d.labels.size()), m = int(d.series.size());
    if (!d.marksVisible || d.kind != ChartData::Bar || n == 0 || m == 0)
        return false;
    double widest = 0;
    for (const ChartSeries &ser : d.series)
        for (double v : ser.values)
            widest = std::max(widest, fm.horizontalAdvance(valueText(v)) + 6);
    const double slot = plotWidth / n;
    return widest + 2 > (m == 1 ? slot : slot * 0.7 / m);
}

void paintMarks(QPainter &p, const QVector<QPair<QRectF, QString>> &marks, bool upright, ChartGeometry *geometry)
{
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (const auto &[mark, t] : marks) {
        if (geometry) {
            geometry->marks.append(mark);
            geometry->markTexts.append(t);
        }
        p.save();
        QRectF box = mark;
        if (upright) {
            p.translate(mark.left(), mark.bottom());
            p.rotate(-90);
            box = QRectF(0, 0, mark.height(), mark.width());
        }
        p.setBrush(QColor(255, 255, 240));
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, t);
        p.restore();
    }
    if (geometry)
        geometry->marksUpright = upright;
}

// The bars of every series, with their 3-D faces and value marks.
void paintBars(QPainter &p, const QRectF &plot, const ChartData &d, double lo, double hi, const QPointF &depth,
               const QFontMetricsF &fm, ChartGeometry *geometry)
{
    const int n = int(d.labels.size());
    const int m = int(d.series.size());
    // Series stand side by side in their slot, flat or in 3-D; every bar has the full depth.
    // Painted from left to right: the depth runs to the right, so a bar's front hides the side
    // of its left neighbour and never the other way round.
    const QVector<QRectF> bars = barRects(plot, d, lo, hi);
    if (geometry)
        geometry->bars = bars;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < m; ++k) {
            const QRectF &bar = bars[k * n + i];
            const QColor c = itemColor(d, k, i);
            p.setPen(QPen(c.darker(160), 1));
            if (!depth.isNull()) {
                const QPointF dd = depth * 0.6;
                p.setBrush(c.lighter(115));
                p.drawPolygon(QPolygonF{bar.topLeft(), bar.topRight(), bar.topRight() + dd, bar.topLeft() + dd});
                p.setBrush(c.darker(140));
                p.drawPolygon(QPolygonF{bar.topRight(), bar.bottomRight(), bar.bottomRight() + dd, bar.topRight() + dd});
            }
            p.setBrush(c);
            p.drawRect(bar);
        }
    }
    if (!d.marksVisible)
        return;
    // Every value gets its mark: lying above its bar while they fit side by side, else all upright.
    // Only a mark that would cover another even upright is left out (the value is in the grid).
    for (const bool upright : {marksUpright(d, fm, plot.width()), true}) {
        QVector<QPair<QRectF, QString>> marks;
        bool collided = false;
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < m; ++k) {
                const double v = d.series[k].values.value(i);
                const QString t = valueText(v);
                const QRectF mark = markRect(bars[k * n + i], v, fm.horizontalAdvance(t) + 6, fm, depth, upright);
                const bool collides = std::any_of(marks.cbegin(), marks.cend(),
                                                  [&mark](const auto &other) { return other.first.intersects(mark); });
                collided = collided || collides;
                if (!collides)
                    marks.append({mark, t});
            }
        }
        if (!collided || upright) {
            paintMarks(p, marks, upright, geometry);
            return;
        }
    }
}

void paintAxesAndSeries(QPainter &p, const QRectF &plotIn, const ChartData &d, const ChartSettings &s, const QPointF &depth,
                        ChartGeometry *geometry, const ChartFonts &fonts)
{
    const int n = int(d.labels.size());
    double lo = 0, hi = 0;
    for (const ChartSeries &ser : d.series) {
        for (double x : ser.values) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    if (hi <= lo)
        hi = lo + 1;
    const QFont f = fonts.font(12);
    const QFontMetricsF fm(f);
    p.setFont(f);
    // Room beyond the highest bar (and the lowest, negative one) for its mark: a line for a lying
    // mark, the widest value for upright ones.
    if (d.kind == ChartData::Bar && d.marksVisible) {
        double room = 0.08;
        if (marksUpright(d, fm, plotIn.width() * 0.85)) {
            double widest = 0;
            for (const ChartSeries &ser : d.series)
                for (double v : ser.values)
                    widest = std::max(widest, fm.horizontalAdvance(valueText(v)) + 12);
            room = std::min(0.5, widest / std::max(1.0, plotIn.height() - fm.height() - 14 - std::fabs(depth.y())));
            room = room / (1 - room);
        }
        hi += std::max(0.0, hi) * room;
        lo += std::min(0.0, lo) * room;
    }
    const double step = niceStep(hi - lo);
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;

    double labelW = 0;
    for (double t = lo; t <= hi + step / 2; t += step)
        labelW = std::max(labelW, fm.horizontalAdvance(valueText(t)));
    // The plot leaves room for the value labels on the left, the category labels below and the depth.
    QRectF plot = plotIn.adjusted(labelW + 10, std::max(0.0, -depth.y()) + 6, -std::max(0.0, depth.x()) - 6, -fm.height() - 8);
    if (plot.width() < 10 || plot.height() < 10)
        return;
    if (geometry) {
        geometry->plot = plot;
        for (int i = 0; i < n; ++i)
            geometry->labelCentres.append(plot.left() + (i + 0.5) * plot.width() / n);
    }
    const auto yOf = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };

    // Back wall and floor in 3-D, grid lines, axes.
    p.setPen(QPen(QColor(128, 128, 128), 1));
    if (!depth.isNull()) {
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(plot.translated(depth));
        QPolygonF floor{plot.bottomLeft(), plot.bottomRight(), plot.bottomRight() + depth, plot.bottomLeft() + depth};
        p.setBrush(QColor(225, 225, 225));
        p.drawPolygon(floor);
        QPolygonF wall{plot.topLeft(), plot.bottomLeft(), plot.bottomLeft() + depth, plot.topLeft() + depth};
        p.setBrush(QColor(232, 232, 232));
        p.drawPolygon(wall);
    }
    for (double t = lo; t <= hi + step / 2; t += step) {
        const double y = yOf(t);
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
        p.drawLine(QPointF(plot.left(), y) + depth, QPointF(plot.right(), y) + depth);
        if (!depth.isNull())
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.left(), y) + depth);
        p.setPen(Qt::black);
        p.drawText(QRectF(plotIn.left(), y - fm.height() / 2, labelW + 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter, valueText(t));
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (n == 0)
        return;

    const double slot = plot.width() / n;
    const int stride = labelStride(fm, slot);
    for (int i = 0; i < n; i += stride) {
        const QString text = categoryLabelText(fm, slot * stride, d.labels[i]);
        const QRectF r = categoryLabelRect(fm, plot, slot * stride, 0, text).translated(i * slot - (stride - 1) * slot / 2, 0);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, text);
        if (geometry)
            geometry->labels.append(r);
    }

    const int m = int(d.series.size());
    if (d.kind == ChartData::Bar) {
        paintBars(p, plot, d, lo, hi, depth, fm, geometry);
    } else {
        for (int k = m - 1; k >= 0; --k) {
            QPolygonF pts;
            for (int i = 0; i < n; ++i)
                pts << QPointF(plot.left() + (i + 0.5) * slot, yOf(d.series[k].values.value(i)));
            if (geometry)
                geometry->points += pts;
            const QColor c = seriesColor(d, k);
            // Every series at the front so that its points stand over their labels.
            const QPointF off;
            if (!depth.isNull()) {
                // A ribbon: each segment as a band towards the back.
                const QPointF band = depth * 0.5;
                for (int i = 0; i + 1 < pts.size(); ++i) {
                    QPolygonF r{pts[i] + off, pts[i + 1] + off, pts[i + 1] + off + band, pts[i] + off + band};
                    p.setBrush(c.lighter(130));
                    p.setPen(QPen(c.darker(150), 1));
                    p.drawPolygon(r);
                }
            }
            p.setPen(QPen(c, 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(pts.translated(off));
            p.setBrush(c);
            p.setPen(QPen(Qt::black, 1));
            for (const QPointF &pt : std::as_const(pts))
                p.drawEllipse(pt + off, 3, 3);
        }
    }
}

} // namespace

QString shareText(const QVector<double> &values, int i)
{
    double total = 0;
    for (double x : values)
        total += std::fabs(x);
    const double share = total > 0 ? std::fabs(values.value(i)) / total * 100 : 0;
    // A slice too small to show a hundredth of a percent is still there.
    if (share > 0 && share < 0.005)
        return QStringLiteral("<0.01%");
    return QString::number(share, 'f', 2) + QLatin1Char('%');
}

// Values with thousands separators, without decimals that say nothing ("100,000", "1,234.5").
QString valueText(double v)
{
    const bool negative = v < 0;
    const qint64 cents = qint64(std::llround(std::fabs(v) * 100));
    QString digits = QString::number(cents / 100);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    QString text = (negative && cents != 0 ? QStringLiteral("-") : QString()) + digits;
    if (const int frac = int(cents % 100); frac != 0) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return text;
}

double printScale(double deviceDpi, int printResolution)
{
    const int r = std::clamp(printResolution, -100, 0);
    return deviceDpi / 96.0 * (1.0 + r / 200.0);
}

double printedTextFloor(int printResolution)
{
    // A chart pixel prints at 72/96 pt times the print resolution's factor.
    const int r = std::clamp(printResolution, -100, 0);
    return MinPrintedTextPt / (72.0 / 96.0 * (1.0 + r / 200.0));
}

QPointF depthVector(const ChartSettings &s, const QSizeF &plot)
{
    if (!s.view3D)
        return QPointF();
    const double d = 0.12 * std::min(plot.width(), plot.height());
    const double a = s.rotation * 0.9 * Pi / 180;     // 0 .. 90 degrees
    const double e = s.elevation * Pi / 180;
    return QPointF(d * std::cos(a), -d * std::sin(e) - d * std::sin(a) * 0.5);
}

void paint(QPainter &p, const QRectF &rect, const ChartData &d, const ChartSettings &s, double scale, ChartGeometry *geometry,
           double minTextPx)
{
    const ChartFonts fonts{minTextPx, geometry};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setClipRect(rect);
    p.translate(rect.topLeft());
    p.scale(scale, scale);
    const QRectF area(0, 0, rect.width() / scale, rect.height() / scale);

    if (s.gradientVisible) {
        QLinearGradient g(area.topLeft(), area.bottomLeft());
        g.setColorAt(0, s.gradientStart);
        g.setColorAt(1, s.gradientEnd);
        p.fillRect(area, g);
    } else {
        p.fillRect(area, s.background);
    }

    QRectF rest = area.adjusted(8, 6, -8, -6);
    // Title lines.
    QFont tf = fonts.font(16, true);
    if (!d.titleFont.family().isEmpty()) {
        const double px = d.titleFont.pointSizeF() > 0 ? d.titleFont.pointSizeF() * 96.0 / 72.0
                          : d.titleFont.pixelSize() > 0 ? d.titleFont.pixelSize() : 16;
        tf = fonts.sized(d.titleFont, px);
    }
    p.setFont(tf);
    const QFontMetricsF tfm(tf);
    p.setPen(Qt::black);
    for (const QString &line : d.title) {
        if (line.isEmpty() && &line == &d.title.constFirst() && d.title.size() > 1) {
            rest.setTop(rest.top() + tfm.height() * 0.5);
            continue;
        }
        p.drawText(QRectF(rest.left(), rest.top(), rest.width(), tfm.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        rest.setTop(rest.top() + tfm.height() + 2);
    }

    if (s.legendVisible) {
        const QVector<LegendItem> items = legendItems(d);
        for (const LegendItem &it : items) {
            if (geometry)
                geometry->legendTexts.append(it.text);
        }
        const QRectF box = placeLegend(p, rest, items, d.legend, true, fonts);
        if (!box.isNull()) {
            switch (d.legend) {
            case ChartData::LegendLeft: rest.setLeft(box.right() + 8); break;
            case ChartData::LegendRight: rest.setRight(box.left() - 8); break;
            case ChartData::LegendTop: rest.setTop(box.bottom() + 8); break;
            case ChartData::LegendBottom: rest.setBottom(box.top() - 8); break;
            }
        }
    }

    // Zoom (page buttons and 3-D zoom) scales the plot about its centre; offsets move it.
    const double zoom = s.viewZoom / 100.0 * (s.view3D ? std::max(0.05, s.zoom3D / 100.0) : 1.0);
    QRectF plot = rest.adjusted(6, 6, -6, -6);
    if (plot.width() > 0 && plot.height() > 0) {
        const QPointF c = plot.center();
        plot = QRectF(c.x() - plot.width() * zoom / 2, c.y() - plot.height() * zoom / 2, plot.width() * zoom, plot.height() * zoom);
        if (s.view3D)
            plot.translate(rest.width() * s.hOffset / 200.0, rest.height() * s.vOffset / 200.0);
        p.setClipRect(rest);
        if (d.kind == ChartData::Pie)
            paintPie(p, plot, d, s, fonts, s.legendVisible, geometry);
        else
            paintAxesAndSeries(p, plot, d, s, depthVector(s, plot.size()), geometry, fonts);
    }
    p.restore();
}

} // namespace ChartRenderer
