/*
 * Wraps one chart and its settings as a single-page document. paintPage turns the paper's size in
 * inches and the device's logical DPI into a sheet size in device pixels. paintSheet then places
 * the chart rectangle at the settings' percent margins and hands it to ChartRenderer with the
 * print scale and smallest printed text for the print resolution. The page layout has zero
 * margins, so the percent margins are the only ones applied.
 */
#include "ChartDocument.h"

#include "ChartRenderer.h"

#include <QPaintDevice>
#include <QPainter>

ChartDocument::ChartDocument(ChartData data, ChartSettings settings, QPageLayout::Orientation orientation,
                             QPageSize::PageSizeId paper)
    : m_data(std::move(data))
    , m_settings(std::move(settings))
    , m_orientation(orientation)
    , m_paper(paper)
{
}

QString ChartDocument::documentTitle() const
{
    QStringList lines;
    // Blank and whitespace-only lines are dropped and the rest trimmed, so {"", " Income "} gives
    // "Income".
    for (const QString &l : m_data.title)
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines.isEmpty() ? QStringLiteral("统计图") : lines.join(QLatin1Char(' '));
}

QPageLayout ChartDocument::pageLayout() const
{
    return QPageLayout(QPageSize(m_paper), m_orientation, QMarginsF(0, 0, 0, 0));
}

ChartPrintLayout::Margins ChartDocument::margins(const ChartSettings &s)
{
    return {s.marginLeft, s.marginTop, s.marginRight, s.marginBottom};
}

void ChartDocument::paintSheet(QPainter &p, const QSizeF &sheet, double dpi, const ChartData &data, const ChartSettings &settings,
                               const ChartPrintLayout::Margins &margins)
{
    const QRectF rect = ChartPrintLayout::chartRect(QRectF(QPointF(0, 0), sheet), margins);
    ChartRenderer::paint(p, rect, data, settings, ChartRenderer::printScale(dpi, settings.printResolution), nullptr,
                         ChartRenderer::printedTextFloor(settings.printResolution));
}

void ChartDocument::paintPage(QPainter &p, QPaintDevice *device, int)
{
    const double dpi = device->logicalDpiX();
    // An A4 landscape sheet is about 11.69 by 8.27 inches, so at 300 dpi it is painted on roughly
    // 3508 by 2480 pixels.
    const QSizeF inch = pageLayout().fullRect(QPageLayout::Inch).size();
    paintSheet(p, QSizeF(inch.width() * dpi, inch.height() * dpi), dpi, m_data, m_settings, margins(m_settings));
}
