/*
 * Paints the grid's footer strip: each column not hidden gets the model's cached footer text in
 * bold, in a box placed by the header's section positions, so totals line up under their columns
 * and move with horizontal scrolling. Until setView supplies a view and header only the background
 * and top line are drawn. Sums and counts too wide for their box go through MoneyFit, and hovering
 * such a box shows the whole text as a tool tip.
 */
#include "DataGridFooter.h"

#include "DataGridModel.h"
#include "MoneyFit.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QAbstractItemView>

DataGridFooter::DataGridFooter(DataGridModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setAutoFillBackground(true);
    setFixedHeight(fontMetrics().height() + 10);
}

void DataGridFooter::setView(QAbstractItemView *view, QHeaderView *header)
{
    m_view = view;
    m_header = header;
    update();
}

QFont DataGridFooter::textFont() const
{
    QFont f = font();
    f.setBold(true);
    return f;
}

QRect DataGridFooter::textRect(int column) const
{
    QHeaderView *h = m_header;
    const QRect vp = m_view->viewport()->geometry();
    // The viewport's offset inside the view plus the section's viewport position, which already
    // reflects horizontal scrolling; e.g. viewport left 1 and a 100-pixel section at position 50
    // give a box starting at x 55 and 92 wide.
    const int x = vp.left() + h->sectionViewportPosition(column);
    return QRect(x + 4, 1, h->sectionSize(column) - 8, height() - 2);
}

bool DataGridFooter::isNumber(int column) const
{
    const auto f = m_model->columns().at(column).footer;
    return f == DataGridColumn::Footer::Sum || f == DataGridColumn::Footer::Count;
}

QString DataGridFooter::shownText(int column) const
{
    if (column < 0 || column >= m_model->columnCount())
        return QString();
    const QString t = m_model->cachedFooterText(column);
    if (!isNumber(column) || !m_view)
        return t;
    // Sums and counts are never drawn with digits cut off.
    return MoneyFit::shown(t, QFontMetrics(textFont()), textRect(column).width());
}

bool DataGridFooter::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && m_view) {
        const auto *he = static_cast<QHelpEvent *>(e);
        QHeaderView *h = m_header;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (h->isSectionHidden(c) || !textRect(c).contains(he->pos()))
                continue;
            const QString full = m_model->cachedFooterText(c);
            if (shownText(c) != full) {
                QToolTip::showText(he->globalPos(), full, this);
                return true;
            }
        }
    }
    return QWidget::event(e);
}

void DataGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), color);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    if (!m_view)
        return;
    QHeaderView *h = m_header;
    const QRect vp = m_view->viewport()->geometry();
    // Clipped to the viewport's horizontal span so a partly scrolled-off column does not draw past
    // the rows' area.
    p.setClipRect(QRect(vp.left(), 0, vp.width(), height()));
    p.setFont(textFont());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString t = shownText(c);
        if (t.isEmpty())
            continue;
        const auto &col = m_model->columns().at(c);
        // Caption footers and sums are always right-aligned; counts follow the column's own
        // alignment.
        Qt::Alignment a = col.footer == DataGridColumn::Footer::Caption ? (Qt::AlignRight | Qt::AlignVCenter)
                                                                       : col.effectiveAlignment();
        if (col.footer == DataGridColumn::Footer::Sum)
            a = Qt::AlignRight | Qt::AlignVCenter;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(textRect(c), int(a), t);
    }
}
