#pragma once
// What every list window built with the list-window kit shows: each named command has its popup-menu
// twin ("ActEdit" and "N_Edit"), which runs it and follows its enabled state, and 退出 closes the MDI
// sub-window that holds the window.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace testwin {

// "" when every command of `commands` ("ActEdit") has its twin; else the first that has none or
// whose twin does not follow the command's enabled state.
inline QString missingMenuTwin(const QWidget *window, const QStringList &commands)
{
    for (const QString &name : commands) {
        auto *command = window->findChild<QAction *>(name);
        auto *twin = window->findChild<QAction *>(QStringLiteral("N_") + name.mid(3));
        if (!command || !twin)
            return name;
        const bool was = command->isEnabled();
        command->setEnabled(!was);
        const bool follows = twin->isEnabled() == !was;
        command->setEnabled(was);
        if (!follows || twin->isEnabled() != was)
            return name + QStringLiteral(" (enabled state)");
    }
    return QString();
}

// Shows `window` (made with new, no parent) in an MDI area, triggers its 退出 and tells whether the
// sub-window went with it. The window is gone afterwards either way.
inline bool exitClosesMdiHost(QWidget *window)
{
    QMdiArea area;
    QPointer<QMdiSubWindow> sub = area.addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    sub->show();
    auto *exit = window->findChild<QAction *>(QStringLiteral("ActExit"));
    if (!exit)
        return false;
    exit->trigger();
    return QTest::qWaitFor([&] { return sub.isNull(); }, 2000);
}

} // namespace testwin
