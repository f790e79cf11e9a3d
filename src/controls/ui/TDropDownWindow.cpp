/*
 * Hosts a list and an optional button row in a frameless tool window that does not take focus.
 * Item clicks are forwarded as itemChosen(row) and button clicks as buttonClicked(index). popup
 * refills the list and the buttons, works out the row count, width and height, keeps the position
 * on the owner's screen and shows the window. The row count is kept for visibleRows().
 */
#include "TDropDownWindow.h"

#include "TASListBox.h"
#include "TComboBoxToolBar.h"

#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

TDropDownWindow::TDropDownWindow(QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint
                        | Qt::WindowStaysOnTopHint)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("DropDownWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    m_list = new TASListBox(this);
    m_list->setObjectName(QStringLiteral("ListBox"));
    m_toolBar = new TComboBoxToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ComboBoxToolBar"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_list);
    l->addWidget(m_toolBar);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit itemChosen(m_list->row(item)); });
    connect(m_toolBar, &TComboBoxToolBar::clicked, this, &TDropDownWindow::buttonClicked);
}

int TDropDownWindow::rowsFor(int itemCount, int dropDownCount)
{
    // Example: with dropDownCount 8, 3 items show 4 rows and 20 items show 8 rows.
    return itemCount > dropDownCount ? dropDownCount : itemCount + 1;
}

void TDropDownWindow::popup(const QStringList &items, int current, const QStringList &buttons, int dropDownCount,
                            bool autoWidth)
{
    // Colours and font follow the combo box.
    setFont(m_owner->font());
    setPalette(m_owner->palette());
    m_list->clear();
    m_list->addItems(items);
    m_list->setCurrentRow(current);
    m_toolBar->setButtons(buttons);
    m_toolBar->setVisible(!buttons.isEmpty());

    // A dropDownCount below 1 is treated as 1.
    m_rows = rowsFor(int(items.size()), std::max(1, dropDownCount));
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int w = m_owner->width();
    bool hScroll = false;
    if (autoWidth) {
        // Auto width only widens the window past the combo box, never narrows it; horizontal
        // scrolling is off because every item then fits.
        w = std::max(w, m_list->widestItem() + 2 * scrollBar);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // The combo box's width; a wider item scrolls sideways.
        const int room = w - 2 - (int(items.size()) > m_rows ? scrollBar : 0) - 2 * m_list->frameWidth();
        hScroll = m_list->widestItem() + 8 > room;
        m_list->setHorizontalScrollBarPolicy(hScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    // A horizontal scroll bar adds its own height, so every row stays fully visible.
    int h = m_rows * m_list->rowHeight() + 2 * m_list->frameWidth() + (hScroll ? scrollBar : 0);
    m_list->setFixedHeight(h);
    h += 2; // the thin frame
    if (!buttons.isEmpty())
        h += TComboBoxToolBar::RowHeight;

    layout()->activate(); // the window's minimum size follows the new list height now, not later

    QPoint pos = m_owner->mapToGlobal(QPoint(0, m_owner->height()));
    const QScreen *screen = m_owner->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 100000, 100000);
    // x is clamped so the right edge stays on the screen and the left edge is not before max(0,
    // the screen's left).
    pos.setX(std::max(std::max(0, avail.left()), std::min(pos.x(), avail.right() + 1 - w)));
    // When the window would run past the screen bottom, it opens above the owner if it fits there,
    // else it is pinned to the bottom but not above the top.
    if (pos.y() + h > avail.bottom() + 1) {
        const int above = m_owner->mapToGlobal(QPoint(0, 0)).y() - h;
        pos.setY(above >= avail.top() ? above : std::max(avail.top(), avail.bottom() + 1 - h));
    }
    setGeometry(QRect(pos, QSize(w, h)));
    show();
    raise();
    // Scrolling happens after show so the current item is brought into view; with no current item
    // nothing is scrolled.
    if (current >= 0)
        m_list->scrollToItem(m_list->item(current));
}
