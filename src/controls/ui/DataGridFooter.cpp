#include "DataGridFooter.h"

#include "DataGridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

DataGridFooter::DataGridFooter(QTreeView *view, DataGridModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setAutoFillBackground(true);
    setFixedHeight(fontMetrics().height() + 10);
}

void DataGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), color);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    QHeaderView *h = m_view->header();
    const QRect vp = m_view->viewport()->geometry();
    p.setClipRect(QRect(vp.left(), 0, vp.width(), height()));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString t = m_model->cachedFooterText(c);
        if (t.isEmpty())
            continue;
        const int x = vp.left() + h->sectionViewportPosition(c);
        const QRect r(x + 4, 1, h->sectionSize(c) - 8, height() - 2);
        const auto &col = m_model->columns().at(c);
        Qt::Alignment a = col.footer == DataGridColumn::Footer::Caption ? (Qt::AlignRight | Qt::AlignVCenter)
                                                                       : col.effectiveAlignment();
        if (col.footer == DataGridColumn::Footer::Sum)
            a = Qt::AlignRight | Qt::AlignVCenter;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r, int(a), t);
    }
}
