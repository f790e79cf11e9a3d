/*
 * Saves and restores a DataGrid's column layout as an INI file through QSettings. The file holds a
 * Grid group with the version, the column count and the grouped column's key, then one ColumnN
 * group per column with its key, visual position, width and visibility. Restoring matches each
 * entry to a grid column by key, ignoring case, and then applies widths, visibility, order and
 * grouping to the grid.
 */
#include "DataGridLayoutFile.h"

#include "AppPaths.h"
#include "DataGrid.h"

#include <QFile>
#include <QHash>
#include <QSettings>

#include <algorithm>

QString DataGridLayoutFile::path(const QString &windowName, Slot slot)
{
    return CfgDir() + windowName + (slot == Main ? QStringLiteral("MainCfg.Ini") : QStringLiteral("DetailCfg.Ini"));
}

bool DataGridLayoutFile::save(const DataGrid &grid, const QString &path)
{
    // The old file is removed first because QSettings merges into an existing file: without this,
    // Column groups left over from a grid that had more columns would be read back on restore.
    QFile::remove(path);
    QSettings s(path, QSettings::IniFormat);
    const auto &cols = grid.columns();
    s.beginGroup(QStringLiteral("Grid"));
    s.setValue(QStringLiteral("Version"), 1);
    s.setValue(QStringLiteral("ColumnCount"), int(cols.size()));
    // The grouped column is stored by its key, or as an empty string when nothing is grouped;
    // restore applies only a non-empty key that still names one of the grid's columns.
    s.setValue(QStringLiteral("GroupBy"), grid.groupColumn() >= 0 ? cols.at(grid.groupColumn()).key() : QString());
    s.endGroup();
    for (int c = 0; c < cols.size(); ++c) {
        s.beginGroup(QStringLiteral("Column%1").arg(c));
        s.setValue(QStringLiteral("Key"), cols.at(c).key());
        // The visual index is stored only so restore can order the listed columns among
        // themselves; the stored values are not used as exact targets.
        s.setValue(QStringLiteral("Position"), grid.visualIndex(c));
        s.setValue(QStringLiteral("Width"), grid.columnWidth(c));
        s.setValue(QStringLiteral("Visible"), grid.isColumnVisible(c));
        s.endGroup();
    }
    s.sync();
    return s.status() == QSettings::NoError;
}

bool DataGridLayoutFile::restore(DataGrid &grid, const QString &path)
{
    if (!QFile::exists(path))
        return false;
    QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    const auto &cols = grid.columns();
    // Keys are lowered here and at every lookup, so an entry written as "Amount" still finds a
    // column keyed "amount".
    QHash<QString, int> byKey;
    for (int c = 0; c < cols.size(); ++c)
        byKey.insert(cols.at(c).key().toLower(), c);

    struct Entry { int column; int position; };
    QList<Entry> order;
    const QStringList groups = s.childGroups();
    for (const QString &g : groups) {
        if (!g.startsWith(QLatin1String("Column")))
            continue;
        s.beginGroup(g);
        const int c = byKey.value(s.value(QStringLiteral("Key")).toString().toLower(), -1);
        bool okPos = false, okWidth = false;
        const int pos = s.value(QStringLiteral("Position")).toInt(&okPos);
        const int width = s.value(QStringLiteral("Width")).toInt(&okWidth);
        const QVariant vis = s.value(QStringLiteral("Visible"));
        s.endGroup();
        if (c < 0)
            continue; // a column this window no longer has
        // A width that is not a number, or lies outside 8 to 4000, is ignored, and the column
        // keeps its current width.
        if (okWidth && width >= 8 && width <= 4000)
            grid.setColumnWidth(c, width);
        if (vis.isValid()) {
            // A value that is missing leaves the column's visibility as it is; only a stored value
            // changes it.
            const bool on = vis.toBool();
            // A column the user may not bring back stays hidden whatever the file says.
            if (!(on && !cols.at(c).userCanShow && !cols.at(c).visible))
                grid.setColumnVisible(c, on);
        }
        if (okPos && pos >= 0)
            order << Entry{c, pos};
    }
    // After sorting by saved position, the entries get 0, 1, 2… as move targets, which closes any
    // gaps. For example, saved positions 3, 0 and 7 become targets 1, 0 and 2. Equal positions
    // keep the order the groups were read in.
    std::stable_sort(order.begin(), order.end(), [](const Entry &a, const Entry &b) { return a.position < b.position; });
    int target = 0;
    for (const Entry &e : order)
        grid.moveColumn(e.column, std::min(target++, int(cols.size()) - 1));
    // Never leave every column hidden.
    bool any = false;
    for (int c = 0; c < cols.size(); ++c)
        any = any || grid.isColumnVisible(c);
    if (!any && !cols.isEmpty())
        grid.setColumnVisible(0, true);
    // Grouping is applied last, after the columns have been placed and their visibility set.
    const QString groupKey = s.value(QStringLiteral("Grid/GroupBy")).toString();
    if (!groupKey.isEmpty() && byKey.contains(groupKey.toLower()))
        grid.setGroupColumn(byKey.value(groupKey.toLower()));
    return true;
}
