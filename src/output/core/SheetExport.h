#pragma once
// The grid export: writes chosen fields of a TableSource into a new .xlsx file. Header row 1 holds
// the captions, bold and centred; data from row 2; font 宋体 10. The ticked fields go to columns A, B,
// C ... in the caller's order, without gaps. The sheet is named after the window's title; columns are
// as wide as their contents; the header stays in view and prints on every page of a landscape
// printout one page wide. Nothing is added to the rows (no totals: a re-import would read them).

#include "TableSource.h"

#include <QString>
#include <QVector>
#include <functional>

struct ExportField {
    QString field;
    QString caption;
};

namespace SheetExport {

// Progress callback: rows written so far; returning false stops the export (the file is still
// written with the rows so far, and write() returns false).
using Progress = std::function<bool(int rowsDone)>;

bool write(const QString &fileName, const QString &sheetName, const QVector<ExportField> &fields, const TableSource &source,
           const Progress &progress = {}, QString *error = nullptr);
// The same with the default sheet name.
bool write(const QString &fileName, const QVector<ExportField> &fields, const TableSource &source,
           const Progress &progress = {}, QString *error = nullptr);

// Column widths of exported lists, in characters.
constexpr double MinColumnWidth = 6;
constexpr double MaxColumnWidth = 50;

// The file name an export writes: ".xlsx" appended unless the name already ends with it (a name
// ending in ".xls" gets "x" appended, so the content and the extension agree).
QString xlsxFileName(const QString &name);

} // namespace SheetExport
