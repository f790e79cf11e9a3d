/*
 * Draws grid cells through the standard item delegate, adds light bottom and right cell lines, and
 * swaps the text of a money cell too narrow for its amount for the MoneyFit form. The overridden
 * initStyleOption does that swap, so painting and shownText see the same text, while helpEvent
 * calls the base version to get the whole amount back for the tool tip.
 */
#include "DataGridDelegate.h"

#include "DataGridModel.h"
#include "MoneyFit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

DataGridDelegate::DataGridDelegate(DataGridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

bool DataGridDelegate::isMoney(const QModelIndex &index) const
{
    return index.isValid() && index.column() < m_model->columns().size() && !m_model->isGroupRow(index)
           && m_model->columns().at(index.column()).effectiveKind() == DataGridColumn::Kind::Money;
}

int DataGridDelegate::textWidth(const QStyleOptionViewItem &opt) const
{
    const QWidget *w = opt.widget;
    QStyle *st = w ? w->style() : QApplication::style();
    // Takes the style's text rectangle and removes a focus-frame margin plus one pixel on both
    // sides; fits() compares the text's advance against this width.
    const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    return st->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).width() - 2 * margin;
}

bool DataGridDelegate::fits(const QStyleOptionViewItem &opt) const
{
    return opt.fontMetrics.horizontalAdvance(opt.text) <= textWidth(opt);
}

QString DataGridDelegate::shownText(QStyleOptionViewItem opt, const QModelIndex &index) const
{
    initStyleOption(&opt, index);
    return opt.text;
}

bool DataGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && isMoney(index)) {
        QStyleOptionViewItem opt = option;
        // The base version leaves the amount unfitted, so it is both what is measured and what the
        // tool tip shows; when it fits, the event goes on to the base handling.
        QStyledItemDelegate::initStyleOption(&opt, index);
        if (!fits(opt)) {
            QToolTip::showText(event->globalPos(), opt.text, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void DataGridDelegate::paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(p, opt, index);
    p->save();
    p->setPen(QColor(222, 225, 230));
    p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    // The right edge is left out on the first cell of any row that has children.
    if (!(index.column() == 0 && index.model()->hasChildren(index)))
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    p->restore();
}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(opt, index);
    if (isMoney(index) && !fits(*opt))
        opt->text = MoneyFit::shown(opt->text, opt->fontMetrics, textWidth(*opt));
}
