/*
 * Widget holding one ChartData and one ChartSettings, drawn by ChartRenderer into its rectangle.
 * Every setter and zoom step repaints and emits changed. The same painting produces PNG through
 * toImage and SVG in savePicture, at the widget's size but never smaller than 200 × 150.
 */
#include "TChartView.h"

#include "ChartRenderer.h"

#include <QPainter>
#include <QSvgGenerator>

TChartView::TChartView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartView::setData(const ChartData &data)
{
    m_data = data;
    update();
    emit changed();
}

void TChartView::setSettings(const ChartSettings &settings)
{
    m_settings = settings;
    update();
    emit changed();
}

void TChartView::zoomBy(double factor)
{
    // Each step multiplies the current zoom, and the result is kept between 5 and 2000.
    m_settings.viewZoom = std::clamp(m_settings.viewZoom * factor, 5.0, 2000.0);
    update();
    emit changed();
}

void TChartView::restoreZoom()
{
    m_settings.viewZoom = 100;
    update();
    emit changed();
}

void TChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ChartRenderer::paint(p, rect(), m_data, m_settings);
}

QImage TChartView::toImage() const
{
    QImage img(size().expandedTo(QSize(200, 150)), QImage::Format_ARGB32_Premultiplied);
    // The image is filled white first, so the PNG has no transparent background.
    img.fill(Qt::white);
    QPainter p(&img);
    ChartRenderer::paint(p, QRectF(QPointF(0, 0), img.size()), m_data, m_settings);
    return img;
}

bool TChartView::savePicture(const QString &fileName) const
{
    if (fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        const QSize sz = size().expandedTo(QSize(200, 150));
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(sz);
        svg.setViewBox(QRect(QPoint(0, 0), sz));
        svg.setTitle(m_data.title.join(QLatin1Char(' ')));
        QPainter p;
        if (!p.begin(&svg))
            return false;
        ChartRenderer::paint(p, QRectF(QPointF(0, 0), sz), m_data, m_settings);
        return p.end();
    }
    // Any name not ending in .svg is written as PNG, whatever its extension.
    return toImage().save(fileName, "PNG");
}
