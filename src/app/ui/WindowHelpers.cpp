#include "WindowHelpers.h"

#include "Database.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QSqlRecord>

QMdiSubWindow *FindChildWindow(QMdiArea *area, const QMetaObject &cls, const QString &caption, bool show)
{
    if (!area)
        return nullptr;
    const QList<QMdiSubWindow *> list = area->subWindowList(QMdiArea::CreationOrder);
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        QMdiSubWindow *sub = *it;
        QWidget *w = sub->widget();
        if (!w || !w->metaObject()->inherits(&cls))
            continue;
        if (!caption.isEmpty() && w->windowTitle() != caption)
            continue;
        if (show) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            area->setActiveSubWindow(sub);
            sub->raise();
        }
        return sub;
    }
    return nullptr;
}

void FillDBComboFromTable(const Database &db, QComboBox *combo, const QString &table, const QString &field)
{
    combo->clear();
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table);
    const int col = q.record().indexOf(field);
    if (col < 0)
        return;
    while (q.next())
        combo->addItem(q.value(col).toString());
}
