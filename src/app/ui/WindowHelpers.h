#pragma once
// Helpers of the window layer: finding an open child window of the main window. (Drop-down lists
// are filled from LookupStore.)

#include <QMetaObject>
#include <QString>

class QMdiArea;
class QMdiSubWindow;

// Looks through the child windows of `area` from the last to the first for one whose window is of
// class `cls` (or derived from it) and, when `caption` is not empty, has exactly that caption.
// When found and `show` is set, brings it to the front. Returns the found sub-window or nullptr.
QMdiSubWindow *FindChildWindow(QMdiArea *area, const QMetaObject &cls, const QString &caption = QString(),
                               bool show = false);
