/*
 * Draws a row of caption buttons sharing the width and tracks two indices, the button under the
 * pointer and the pressed one, each -1 when none. A press sets both, moves update only the hot
 * one, and leaving the widget clears the hot one. A release clears the pressed one and emits
 * clicked only when it ends over the button where the press began. setButtons resets both, because
 * the old indices may not exist among the new captions.
 */
#include "TComboBoxToolBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

TComboBoxToolBar::TComboBoxToolBar(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(RowHeight);
}

void TComboBoxToolBar::setButtons(const QStringList &captions)
{
    m_captions = captions;
    m_hot = m_pressed = -1;
    update();
}

QSize TComboBoxToolBar::sizeHint() const
{
    return {100, RowHeight};
}

QRect TComboBoxToolBar::buttonRect(int index) const
{
    const int n = int(m_captions.size());
    if (index < 0 || index >= n)
        return {};
    // Equal shares; the last button takes what the division leaves over.
    const int left = width() * index / n;
    const int right = width() * (index + 1) / n;
    return QRect(left, 0, right - left, height());
}

int TComboBoxToolBar::buttonAt(const QPoint &pos) const
{
    if (!rect().contains(pos))
        return -1;
    for (int i = 0; i < m_captions.size(); ++i) {
        if (buttonRect(i).contains(pos))
            return i;
    }
    return -1;
}

void TComboBoxToolBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < m_captions.size(); ++i) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = buttonRect(i);
        opt.text = m_captions.at(i);
        opt.state = QStyle::State_Enabled;
        if (i == m_hot)
            opt.state |= QStyle::State_MouseOver | (m_pressed == i ? QStyle::State_Sunken : QStyle::State_Raised);
        else
            opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
        if (i == m_hot)
            p.fillRect(opt.rect.adjusted(2, 2, -2, -2), palette().color(QPalette::Highlight).lighter(180));
        p.setPen(palette().color(QPalette::ButtonText));
        // The caption shifts one pixel down and right while its button is pressed.
        const QRect textRect = m_pressed == i ? opt.rect.translated(1, 1) : opt.rect;
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, m_captions.at(i));
    }
}

void TComboBoxToolBar::mousePressEvent(QMouseEvent *e)
{
    // Only the left button starts a press; other buttons leave both indices as they are.
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = m_hot = buttonAt(e->position().toPoint());
    update();
}

void TComboBoxToolBar::mouseMoveEvent(QMouseEvent *e)
{
    const int hot = buttonAt(e->position().toPoint());
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void TComboBoxToolBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // m_pressed is cleared before the signal, so a handler reading pressedButton() sees no press.
    if (pressed >= 0 && buttonAt(e->position().toPoint()) == pressed)
        emit clicked(pressed);
}

void TComboBoxToolBar::leaveEvent(QEvent *e)
{
    m_hot = -1;
    update();
    QWidget::leaveEvent(e);
}
