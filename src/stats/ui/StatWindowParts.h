#pragma once
// Pieces the statistics windows share: the dedicated spreadsheet export run (file, progress,
// messages) and a button built with its object name.

#include "SheetExport.h"

#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace StatWindowParts {

// Writes one file with `write`: nothing when rowCount is 0; asks for the file (the proposed name,
// ".xlsx"); shows "数据导出" progress; reports "数据已导出到" + file or why it failed. Returns the file
// written, empty otherwise.
using Writer = std::function<bool(const QString &file, const SheetExport::Progress &progress, QString *error)>;
QString runExport(QWidget *parent, int rowCount, const QString &proposedName, const Writer &write);

QPushButton *button(const char *objectName, const QString &text, QWidget *parent = nullptr);

// The line under a summary that names what it leaves out ("不参与统计的分类：…"), "LblUncounted".
QLabel *uncountedLabel(QWidget *parent = nullptr);

} // namespace StatWindowParts
