/*
 * An event filter that turns a plain Return or Enter in a line edit, combo box or spin box into a
 * Tab key press sent to that widget, so focus moves to the next input.
 */
#include "EnterMovesFocus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

// Creates one filter object per dialog, parented to it. Only inputs that already exist when
// install runs get the filter.
void EnterMovesFocus::install(QWidget *dialog)
{
    auto *filter = new EnterMovesFocus(dialog);
    const auto inputs = dialog->findChildren<QWidget *>();
    for (QWidget *w : inputs)
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
            w->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            auto *w = qobject_cast<QWidget *>(watched);
            // While a combo's popup is open the key passes through, so it picks the highlighted
            // entry. Otherwise the Enter is always consumed.
            if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view() && combo->view()->isVisible())
                return false;
            if (w) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &tab);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
