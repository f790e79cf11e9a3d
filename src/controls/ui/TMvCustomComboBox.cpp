/*
 * Extends TMvEdit with an item list, a selected index and a drop-down window created on the first
 * drop-down. The index follows the text: text changes resync it through changed, and choosing an
 * item sets the text. While the list is open, an application-wide event filter closes it on a
 * click elsewhere, or when the combo box's window is deactivated, moved or resized. closeUp and
 * the destructor remove that filter. F4, Alt+Up/Down, Escape, Enter and the arrow keys open, close
 * and step the list.
 */
#include "TMvCustomComboBox.h"

#include "TASListBox.h"
#include "TDropDownWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

TMvCustomComboBox::TMvCustomComboBox(QWidget *parent) : TMvEdit(parent)
{
    // Any change of text, typed or through setText, reselects the item equal to the text.
    connect(this, &TMvEdit::changed, this, &TMvCustomComboBox::syncIndexFromText);
}

TMvCustomComboBox::~TMvCustomComboBox()
{
    qApp->removeEventFilter(this);
}

void TMvCustomComboBox::setItems(const QStringList &items)
{
    m_items = items;
    // A drop-down-list combo box keeps only item text, so its text becomes the matching item or is
    // cleared; other styles keep their text and only resync the index.
    if (m_style == Style::DropDownList)
        setItemIndex(int(m_items.indexOf(text())));
    else
        syncIndexFromText();
}

void TMvCustomComboBox::setItemIndex(int index)
{
    // An index out of range, including -1, clears both the selection and the text.
    m_itemIndex = index >= 0 && index < m_items.size() ? index : -1;
    setText(m_itemIndex >= 0 ? m_items.at(m_itemIndex) : QString());
}

void TMvCustomComboBox::syncIndexFromText()
{
    // The selected item follows the text: the item equal to it, or none.
    m_itemIndex = int(m_items.indexOf(text()));
}

void TMvCustomComboBox::setComboStyle(Style s)
{
    m_style = s;
    // Drop-down-list style is read-only, and switching to it clears text that matches no item.
    setReadOnly(s == Style::DropDownList);
    setCursor(s == Style::DropDownList ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (s == Style::DropDownList)
        setItemIndex(int(m_items.indexOf(text())));
    update();
}

QRect TMvCustomComboBox::buttonRect() const
{
    const int b = borderWidth() + 1;
    // The button is a square as tall as the inner height, inside the border plus one pixel; e.g.
    // height 21 and border 2 give b 3 and a 15-pixel square at x = width - 18.
    const int side = std::max(0, height() - 2 * b);
    return QRect(width() - b - side, b, side, side);
}

bool TMvCustomComboBox::isDroppedDown() const
{
    return m_popup && m_popup->isVisible();
}

void TMvCustomComboBox::dropDown()
{
    if (isDroppedDown())
        return;
    // beforeDropDown runs before m_items is handed to the popup, so the items can still change
    // then.
    beforeDropDown();
    if (!m_popup) {
        m_popup = new TDropDownWindow(this);
        connect(m_popup, &TDropDownWindow::itemChosen, this, [this](int i) { chooseItem(i); });
        connect(m_popup, &TDropDownWindow::buttonClicked, this, &TMvCustomComboBox::buttonClicked);
    }
    m_popup->popup(m_items, m_itemIndex, m_buttons, m_dropDownCount, m_autoWidth);
    // The application-wide filter is installed only while the list is open.
    qApp->installEventFilter(this);
    update();
}

void TMvCustomComboBox::closeUp()
{
    qApp->removeEventFilter(this);
    if (isDroppedDown())
        m_popup->hide();
    update();
}

void TMvCustomComboBox::chooseItem(int index)
{
    closeUp();
    m_itemIndex = index >= 0 && index < m_items.size() ? index : -1;
    // setText fires changed, which reselects the first equal item; the index is set again
    // afterwards so that a repeated caption keeps the row actually chosen.
    setText(m_itemIndex >= 0 ? m_items.at(m_itemIndex) : QString());
    m_itemIndex = index >= 0 && index < m_items.size() ? index : -1; // setText matched the first equal item
    if (hasFocus())
        selectAll();
    // itemChosen carries -1 when the index was out of range, e.g. Enter with no current row in the
    // list.
    emit itemChosen(m_itemIndex);
}

void TMvCustomComboBox::buttonClicked(int index)
{
    closeUp();
    emit buttonClick(this, index);
}

bool TMvCustomComboBox::eventFilter(QObject *watched, QEvent *e)
{
    if (!isDroppedDown() || !watched->isWidgetType())
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // A press or release outside the combo box and its list closes the list unchanged.
        const QPoint global = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
        // The combo box is tested in its own coordinates and the popup in global ones, since the
        // popup is a top-level window.
        const bool inCombo = rect().contains(mapFromGlobal(global));
        const bool inPopup = m_popup->geometry().contains(global);
        if (!inCombo && !inPopup)
            closeUp();
        break;
    }
    case QEvent::WindowDeactivate:
    case QEvent::Move:
    case QEvent::Resize:
        // Only events of the combo box's own top-level window close the list.
        if (watched == window())
            closeUp();
        break;
    default:
        break;
    }
    // No event is consumed; each one still reaches its target.
    return false;
}

void TMvCustomComboBox::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_F4 || (alt && (key == Qt::Key_Down || key == Qt::Key_Up))) {
        isDroppedDown() ? closeUp() : dropDown();
        return;
    }
    if (isDroppedDown() && key == Qt::Key_Escape) {
        closeUp();
        return;
    }
    if (isDroppedDown() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        chooseItem(m_popup->listBox()->currentRow());
        return;
    }
    int delta = 0;
    if (key == Qt::Key_Up)
        delta = -1;
    else if (key == Qt::Key_Down)
        delta = 1;
    else if (m_style == Style::DropDownList && key == Qt::Key_Left)
        delta = -1;
    else if (m_style == Style::DropDownList && key == Qt::Key_Right)
        delta = 1;
    if (delta != 0) {
        // Passed to the list: the selection moves and the moved-to item is chosen.
        if (m_items.isEmpty())
            return;
        // Stepping starts from the list's current row while open, else from the selected index;
        // with neither, forward goes to the first item and backward to the last.
        const int current = isDroppedDown() ? m_popup->listBox()->currentRow() : m_itemIndex;
        const int next = current < 0 ? (delta > 0 ? 0 : int(m_items.size()) - 1)
                                     : std::clamp(current + delta, 0, int(m_items.size()) - 1);
        // A step that moves calls chooseItem, which also closes an open list; while open, a step
        // blocked at either end does nothing, while closed the item is chosen even when unchanged.
        if (next != current || !isDroppedDown())
            chooseItem(next);
        return;
    }
    TMvEdit::keyPressEvent(e);
}

void TMvCustomComboBox::mousePressEvent(QMouseEvent *e)
{
    // In drop-down-list style a left press anywhere toggles the list; in other styles only a press
    // on the button does.
    if (e->button() == Qt::LeftButton
        && (m_style == Style::DropDownList || buttonRect().contains(e->position().toPoint()))) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        isDroppedDown() ? closeUp() : dropDown();
        return;
    }
    // Any other press closes the list before the edit handles it.
    closeUp();
    TMvEdit::mousePressEvent(e);
}

void TMvCustomComboBox::focusOutEvent(QFocusEvent *e)
{
    // Losing focus closes the list, so it never stays open for a control without focus.
    closeUp();
    TMvEdit::focusOutEvent(e);
}

void TMvCustomComboBox::hideEvent(QHideEvent *e)
{
    closeUp();
    TMvEdit::hideEvent(e);
}

void TMvCustomComboBox::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    drawFrame(p);
    if (m_style == Style::DropDownList) {
        // The selected item, in highlight colours with a focus rectangle when focused.
        const QRect r = textRect().adjusted(-1, 0, 0, 0);
        if (hasFocus()) {
            p.fillRect(r, palette().color(QPalette::Highlight));
            p.setPen(palette().color(QPalette::HighlightedText));
        } else {
            p.setPen(palette().color(QPalette::Text));
        }
        p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        if (hasFocus()) {
            QStyleOptionFocusRect fr;
            fr.initFrom(this);
            fr.rect = r;
            fr.backgroundColor = palette().color(QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
        }
    } else {
        drawText(p);
    }
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = buttonRect();
    // The button is drawn sunken while the list is open, and its arrow shifts one pixel down and
    // right, as on a pressed button.
    opt.state = (isEnabled() ? QStyle::State_Enabled : QStyle::State_None)
                | (isDroppedDown() ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    QStyleOption arrow = opt;
    arrow.rect = opt.rect.adjusted(4, 4, -4, -4).translated(isDroppedDown() ? QPoint(1, 1) : QPoint());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    Q_UNUSED(e);
}
