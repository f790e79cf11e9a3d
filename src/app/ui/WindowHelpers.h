#pragma once
// Helpers of the window layer: finding an open child window of the main window, and filling a
// drop-down list from a table.

#include <QMetaObject>
#include <QString>

class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class Database;

// Looks through the child windows of `area` from the last to the first for one whose window is of
// class `cls` (or derived from it) and, when `caption` is not empty, has exactly that caption.
// When found and `show` is set, brings it to the front. Returns the found sub-window or nullptr.
QMdiSubWindow *FindChildWindow(QMdiArea *area, const QMetaObject &cls, const QString &caption = QString(),
                               bool show = false);

// Clears the combo box's list and adds the field's text of every row of the table, in query order.
// `table` is a table name written in code (never user text).
void FillDBComboFromTable(const Database &db, QComboBox *combo, const QString &table, const QString &field);
