#pragma once
// The column layout of a DataGrid in its file: order, widths, visibility and the grouped column,
// keyed by each column's field (columns the window no longer has are skipped, new ones keep their
// place). The file of a window's grid is CfgDir() + window name + "MainCfg.Ini" (second grid
// "DetailCfg.Ini").

#include <QString>

class DataGrid;

class DataGridLayoutFile {
public:
    enum Slot { Main, Detail };
    static QString path(const QString &windowName, Slot slot = Main);

    static bool save(const DataGrid &grid, const QString &path);
    // False when the file is missing or unreadable; bad entries are skipped. Never leaves every
    // column hidden, and a column the user may not bring back stays hidden.
    static bool restore(DataGrid &grid, const QString &path);
};
