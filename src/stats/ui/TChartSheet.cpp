/*
 * Paints one print page as a white sheet with a shadow, fitted into the widget, with the chart
 * drawn by ChartRenderer inside the margin rectangle. The user can drag that rectangle or its
 * edges to change the margins. Sheet and chart rectangles are recomputed on every paint and mouse
 * event from the widget size, the page size in points and the margins in m_settings. A press
 * records the edges hit, the point and the margins at that moment. Each move turns these into new
 * margins, stores them and emits marginsDragged.
 */
#include "TChartSheet.h"

#include "ChartRenderer.h"

#include <QMouseEvent>
#include <QPainter>

using ChartPrintLayout::Margins;

TChartSheet::TChartSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartSheet"));
    // Mouse tracking delivers moves even with no button held, so the cursor can show what a press
    // would grab.
    setMouseTracking(true);
    setMinimumSize(300, 240);
}

void TChartSheet::setPage(const QSizeF &pagePoints)
{
    m_page = pagePoints;
    update();
}

void TChartSheet::setChart(const ChartData &data, const ChartSettings &settings)
{
    m_data = data;
    m_settings = settings;
    update();
}

void TChartSheet::setShowMargins(bool on)
{
    m_showMargins = on;
    update();
}

Margins TChartSheet::margins() const
{
    return Margins{m_settings.marginLeft, m_settings.marginTop, m_settings.marginRight, m_settings.marginBottom};
}

QRectF TChartSheet::sheetRect() const
{
    return ChartPrintLayout::sheetRect(QSizeF(size()), m_page);
}

QRectF TChartSheet::chartRect() const
{
    return ChartPrintLayout::chartRect(sheetRect(), margins());
}

void TChartSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF sheet = sheetRect();
    if (sheet.isEmpty())
        return;
    const QColor paper = Qt::white;
    p.fillRect(sheet.translated(5, 4), Qt::black);
    p.fillRect(sheet, paper);
    p.setPen(Qt::black);
    p.drawRect(sheet);

    const QRectF chart = chartRect();
    // The chart as it prints: the page's own scale for this sheet.
    const double scale = (1.0 + std::clamp(m_settings.printResolution, -100, 0) / 200.0) * sheet.width() * 72.0 / (96.0 * m_page.width());
    ChartSettings look = m_settings;
    ChartRenderer::paint(p, chart, m_data, look, scale, nullptr, ChartRenderer::printedTextFloor(look.printResolution));

    if (m_showMargins) {
        const bool greyPaper = paper == QColor(Qt::lightGray) || paper == QColor(Qt::gray);
        p.setPen(QPen(greyPaper ? Qt::white : QColor(192, 192, 192), 1, Qt::DotLine));
        p.drawLine(QPointF(chart.left(), sheet.top()), QPointF(chart.left(), sheet.bottom()));
        p.drawLine(QPointF(chart.right(), sheet.top()), QPointF(chart.right(), sheet.bottom()));
        p.drawLine(QPointF(sheet.left(), chart.top()), QPointF(sheet.right(), chart.top()));
        p.drawLine(QPointF(sheet.left(), chart.bottom()), QPointF(sheet.right(), chart.bottom()));
    }
}

void TChartSheet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press that hits no edge records no edges, so the moves that follow only update the cursor.
    m_dragEdges = ChartPrintLayout::hitTest(chartRect(), event->position());
    m_dragStart = event->position();
    m_dragMargins = margins();
}

void TChartSheet::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragEdges == 0) {
        const int e = ChartPrintLayout::hitTest(chartRect(), event->position());
        using namespace ChartPrintLayout;
        // Corners are tested before the single-edge masks, because a corner value also matches
        // Left|Right or Top|Bottom.
        if (e == Move)
            setCursor(Qt::SizeAllCursor);
        else if (e == (Left | Top) || e == (Right | Bottom))
            setCursor(Qt::SizeFDiagCursor);
        else if (e == (Right | Top) || e == (Left | Bottom))
            setCursor(Qt::SizeBDiagCursor);
        else if (e & (Left | Right))
            setCursor(Qt::SizeHorCursor);
        else if (e & (Top | Bottom))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    // The drag starts each time from the margins and point saved at the press and uses the whole
    // offset, so repeated moves do not accumulate.
    const Margins m = ChartPrintLayout::drag(sheetRect(), m_dragMargins, m_dragEdges, event->position() - m_dragStart);
    // If the margins did not change, there is no repaint and no signal.
    if (m == margins())
        return;
    m_settings.marginLeft = m.left;
    m_settings.marginTop = m.top;
    m_settings.marginRight = m.right;
    m_settings.marginBottom = m.bottom;
    update();
    emit marginsDragged(m);
}

void TChartSheet::mouseReleaseEvent(QMouseEvent *)
{
    m_dragEdges = 0;
}
