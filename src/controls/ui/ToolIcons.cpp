/*
 * Gives command buttons and actions theme icons picked by their object names. ToolIcon strips a
 * "Btn" or "Act" prefix and looks the rest up in a fixed table of theme icon names, and
 * DecorateCommands walks a widget tree, setting icons on stand-alone tool buttons and on toolbar
 * actions. Names with no entry, and entries the current theme lacks, get no icon, and those
 * widgets are left as they are.
 */
#include "ToolIcons.h"

#include <QAction>
#include <QHash>
#include <QToolBar>
#include <QToolButton>

QIcon ToolIcon(const QString &objectName)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Add"), QStringLiteral("list-add")},
        {QStringLiteral("Delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("Edit"), QStringLiteral("document-edit")},
        {QStringLiteral("Search"), QStringLiteral("edit-find")},
        {QStringLiteral("BalanceType"), QStringLiteral("view-financial-category")},
        {QStringLiteral("CustomField"), QStringLiteral("view-list-details")},
        {QStringLiteral("Set"), QStringLiteral("configure")},
        {QStringLiteral("Print"), QStringLiteral("document-print")},
        {QStringLiteral("Import"), QStringLiteral("document-import")},
        {QStringLiteral("Export"), QStringLiteral("document-export")},
        {QStringLiteral("Exit"), QStringLiteral("application-exit")},
        {QStringLiteral("Refresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("Transfer"), QStringLiteral("view-financial-transfer-reconcile")},
        {QStringLiteral("TransferList"), QStringLiteral("view-calendar-list")},
    };
    QString key = objectName;
    if (key.startsWith(QLatin1String("Btn")) || key.startsWith(QLatin1String("Act")))
        key = key.mid(3);
    const auto it = names.constFind(key);
    if (it == names.constEnd())
        return QIcon();
    // QIcon::fromTheme returns a null icon when the theme has no such icon, and the callers then
    // skip the command.
    return QIcon::fromTheme(*it);
}

void DecorateCommands(QWidget *root)
{
    for (QToolButton *b : root->findChildren<QToolButton *>()) {
        if (b->defaultAction())
            continue; // a toolbar's button: its action is decorated below
        const QIcon icon = ToolIcon(b->objectName());
        if (icon.isNull())
            continue;
        b->setIcon(icon);
        // Text beside the icon keeps the caption visible after the icon is added.
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    for (QToolBar *bar : root->findChildren<QToolBar *>()) {
        bool any = false;
        for (QAction *a : bar->actions()) {
            const QIcon icon = ToolIcon(a->objectName());
            if (icon.isNull())
                continue;
            a->setIcon(icon);
            any = true;
        }
        // The toolbar's style changes only when at least one of its actions got an icon.
        if (any)
            bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}
