/*
 * Finds an open child window in an MDI area by the class of its content widget and, optionally, by
 * its exact caption. It can also bring the window it finds to the front.
 */
#include "WindowHelpers.h"

#include <QMdiArea>
#include <QMdiSubWindow>

QMdiSubWindow *FindChildWindow(QMdiArea *area, const QMetaObject &cls, const QString &caption, bool show)
{
    if (!area)
        return nullptr;
    // The list is walked from the end of creation order, so when several windows match, the most
    // recently created one wins.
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
