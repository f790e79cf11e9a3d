#pragma once
// The rows of a file to import as journal entries: a spreadsheet (.xlsx, .xls, read by
// SpreadsheetReader) or a text file (.csv, .txt) as spreadsheet programs and online banks write it.
// Row 1 holds the column headings; every cell arrives as the text a cashier reads in it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct ImportTable {
    QStringList headings;       // row 1, each at most 50 characters
    QVector<QStringList> rows;  // rows 2 …, each padded to the heading count
};

namespace importfile {
// Reads the file; false with a reason in *error (missing, empty, damaged, protected, not a table).
bool read(const QString &fileName, ImportTable &table, QString *error);

// Text files: the encoding (UTF-8 with or without mark, UTF-16 with mark, else GB18030) and the
// separator (comma, semicolon or tab, whichever splits the first lines most evenly) are detected.
QString decodeText(const QByteArray &bytes);
QChar detectSeparator(const QString &text);
// Fields with quotes ("a,b", "say ""hi""", line breaks inside quotes).
QVector<QStringList> parseDelimited(const QString &text, QChar separator);
}
