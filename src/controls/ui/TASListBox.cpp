/*
 * A single-selection list that never takes focus, reports its row height and widest text so its
 * drop-down can be sized, and moves its current row by steps.
 */
#include "TASListBox.h"

#include <QFontMetrics>

TASListBox::TASListBox(QWidget *parent) : QListWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int TASListBox::rowHeight() const
{
    if (count() > 0)
        return std::max(1, sizeHintForRow(0));
    // With no items the height comes from the font, plus 2 pixels.
    return QFontMetrics(font()).height() + 2;
}

int TASListBox::widestItem() const
{
    const QFontMetrics fm(font());
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w = std::max(w, fm.horizontalAdvance(item(i)->text()));
    return w;
}

bool TASListBox::step(int delta)
{
    if (count() == 0)
        return false;
    // With no current row, a forward step starts at the first row and a backward step at the last;
    // e.g. delta 5 from row 8 of 10 clamps to row 9.
    const int row = currentRow() < 0 ? (delta > 0 ? 0 : count() - 1) : std::clamp(currentRow() + delta, 0, count() - 1);
    setCurrentRow(row);
    return true;
}
