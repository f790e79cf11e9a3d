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
    static const QColor colors[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 255, 0), QColor(0, 0, 255),
                                    QColor(255, 128, 0), QColor(128, 0, 128), QColor(0, 128, 128), QColor(255, 0, 255),
                                    QColor(0, 0, 128), QColor(128, 0, 0), QColor(0, 255, 0), QColor(128, 128, 0),
                                    QColor(0, 255, 255), QColor(192, 192, 192), QColor(128, 128, 128), QColor(64, 64, 64)};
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

QFont chartFont(double pixelSize, bool bold = false)
{
    QFont f(ReportEngine::fontFamily());
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    return f;
}

QString valueText(double v)
{
    return QString::number(v, 'f', 2);
}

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
        double total = 0;
        for (double x : v)
            total += std::max(0.0, x);
        for (int i = 0; i < d.labels.size(); ++i) {
            QString t = d.labels[i];
            if (d.kind == ChartData::Pie && total > 0)
                t += QStringLiteral("  %1%").arg(QString::number(std::max(0.0, v.value(i)) / total * 100, 'f', 2));
            items.append({itemColor(d, 0, i), t});
        }
    } else {
        for (int s = 0; s < d.series.size(); ++s)
            items.append({seriesColor(d, s), d.series[s].name});
    }
    return items;
}

// Paints the legend inside box and returns the room it took from the chart's area.
QRectF placeLegend(QPainter &p, const QRectF &area, const QVector<LegendItem> &items, ChartData::LegendAlign align, bool paint)
{
    if (items.isEmpty())
        return QRectF();
    const QFont f = chartFont(12);
    const QFontMetricsF fm(f);
    const double sw = 12, gap = 6, lineH = std::max(fm.height(), sw) + 4;
    double maxW = 0;
    for (const LegendItem &it : items)
        maxW = std::max(maxW, fm.horizontalAdvance(it.text));
    const bool vertical = align == ChartData::LegendLeft || align == ChartData::LegendRight;
    QRectF box;
    if (vertical) {
        const double w = std::min(area.width() * 0.4, sw + gap + maxW + 16);
        const double h = std::min(area.height(), lineH * items.size() + 10);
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
        for (const LegendItem &it : items) {
            const double tw = fm.horizontalAdvance(it.text);
            if (!vertical && x + sw + gap + tw > box.right() && x > box.left() + 5) {
                x = box.left() + 5;
                y += lineH;
            }
            p.setBrush(it.color);
            p.drawRect(QRectF(x, y + (lineH - sw) / 2, sw, sw));
            p.drawText(QRectF(x + sw + gap, y, box.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, it.text);
            if (vertical)
                y += lineH;
            else
                x += sw + gap + tw + 14;
        }
        p.restore();
    }
    return box;
}

void paintPie(QPainter &p, const QRectF &plot, const ChartData &d, const ChartSettings &s)
{
    if (d.series.isEmpty())
        return;
    const QVector<double> &v = d.series[0].values;
    double total = 0;
    for (double x : v)
        total += std::max(0.0, x);
    if (total <= 0)
        return;
    const bool deep = s.view3D;
    const double e = s.elevation * Pi / 180;
    // Tilt: the 3-D pie is seen from above at the elevation; its side is as high as the depth.
    const double tilt = deep ? std::max(0.25, std::fabs(std::cos(e))) : 1.0;
    const double thick = deep ? std::min(plot.height() * 0.25, 0.12 * std::min(plot.width(), plot.height()) * std::fabs(std::sin(e)) + 4) : 0;
    const double side = std::min(plot.width() * 0.9, (plot.height() * 0.9 - thick) / tilt);
    const QRectF top(plot.center().x() - side / 2, plot.center().y() - side * tilt / 2 - thick / 2, side, side * tilt);
    const double rot = s.view3D ? s.rotation * 3.6 : 0;

    const auto slices = [&](const QRectF &r, bool dark) {
        double start = 90 + rot;
        for (int i = 0; i < v.size(); ++i) {
            const double span = std::max(0.0, v[i]) / total * 360;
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
}

void paintAxesAndSeries(QPainter &p, const QRectF &plotIn, const ChartData &d, const ChartSettings &s, const QPointF &depth)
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
    // Room above the highest bar for its mark.
    if (d.kind == ChartData::Bar && d.marksVisible && hi > 0)
        hi *= 1.08;
    const double step = niceStep(hi - lo);
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;

    const QFont f = chartFont(11);
    const QFontMetricsF fm(f);
    p.setFont(f);
    double labelW = 0;
    for (double t = lo; t <= hi + step / 2; t += step)
        labelW = std::max(labelW, fm.horizontalAdvance(valueText(t)));
    // The plot leaves room for the value labels on the left, the category labels below and the depth.
    QRectF plot = plotIn.adjusted(labelW + 10, std::max(0.0, -depth.y()) + 6, -std::max(0.0, depth.x()) - 6, -fm.height() - 8);
    if (plot.width() < 10 || plot.height() < 10)
        return;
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
    for (int i = 0; i < n; ++i)
        p.drawText(QRectF(plot.left() + i * slot, plot.bottom() + 3, slot, fm.height() + 4), Qt::AlignHCenter | Qt::AlignTop, d.labels[i]);

    const int m = int(d.series.size());
    const double zeroY = yOf(std::clamp(0.0, lo, hi));
    if (d.kind == ChartData::Bar) {
        const double bw = slot * 0.7 / std::max(1, m);
        const QPointF dd = depth / std::max(1, m);
        for (int k = m - 1; k >= 0; --k) {
            for (int i = 0; i < n; ++i) {
                const double v = d.series[k].values.value(i);
                const double x = plot.left() + i * slot + slot * 0.15 + k * bw;
                QRectF bar(QPointF(x, std::min(yOf(v), zeroY)), QPointF(x + bw, std::max(yOf(v), zeroY)));
                const QColor c = itemColor(d, k, i);
                const QPointF off = dd * k;
                bar.translate(off);
                p.setPen(QPen(Qt::black, 1));
                if (!depth.isNull()) {
                    p.setBrush(c.darker(130));
                    p.drawPolygon(QPolygonF{bar.topLeft(), bar.topRight(), bar.topRight() + dd, bar.topLeft() + dd});
                    p.setBrush(c.darker(160));
                    p.drawPolygon(QPolygonF{bar.topRight(), bar.bottomRight(), bar.bottomRight() + dd, bar.topRight() + dd});
                }
                p.setBrush(c);
                p.drawRect(bar);
                if (d.marksVisible) {
                    const QString t = valueText(v);
                    const double tw = fm.horizontalAdvance(t) + 6;
                    // Above the bar's top face, which leans back by the depth.
                    const QRectF mark(bar.center().x() + dd.x() / 2 - tw / 2, bar.top() + std::min(0.0, dd.y()) - fm.height() - 6,
                                      tw, fm.height() + 2);
                    p.setBrush(QColor(255, 255, 225));
                    p.drawRect(mark);
                    p.drawText(mark, Qt::AlignCenter, t);
                }
            }
        }
    } else {
        for (int k = m - 1; k >= 0; --k) {
            QPolygonF pts;
            for (int i = 0; i < n; ++i)
                pts << QPointF(plot.left() + (i + 0.5) * slot, yOf(d.series[k].values.value(i)));
            const QColor c = seriesColor(d, k);
            const QPointF off = depth * (double(m - 1 - k) / std::max(1, m));
            if (!depth.isNull()) {
                // A ribbon: each segment as a band towards the back.
                const QPointF band = depth / std::max(1, m);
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

double printScale(double deviceDpi, int printResolution)
{
    const int r = std::clamp(printResolution, -100, 0);
    return deviceDpi / 96.0 * (1.0 + r / 200.0);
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

void paint(QPainter &p, const QRectF &rect, const ChartData &d, const ChartSettings &s, double scale)
{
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
    QFont tf = chartFont(16, true);
    if (!d.titleFont.family().isEmpty()) {
        tf = d.titleFont;
        if (d.titleFont.pointSizeF() > 0)
            tf.setPixelSize(std::max(1, int(std::lround(d.titleFont.pointSizeF() * 96.0 / 72.0))));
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
        const QRectF box = placeLegend(p, rest, items, d.legend, true);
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
            paintPie(p, plot, d, s);
        else
            paintAxesAndSeries(p, plot, d, s, depthVector(s, plot.size()));
    }
    p.restore();
}

} // namespace ChartRenderer
