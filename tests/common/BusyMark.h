#pragma once
// Windows that read off the GUI thread show the busy mark "LblBusy" while they wait: waits until
// every such mark of the window is hidden again, that is until the window shows its answer.

#include <QLabel>
#include <QtTest>

inline void waitUntilLoaded(QWidget *window)
{
    for (QLabel *mark : window->findChildren<QLabel *>(QStringLiteral("LblBusy")))
        QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisibleTo(window), 60000);
}
