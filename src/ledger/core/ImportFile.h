#pragma once
// The rows of a file to import as journal entries: a spreadsheet (.xlsx, .xls, read by
// SpreadsheetReader) or a text file (.csv, .txt) as spreadsheet programs and online banks write it.
// Row 1 holds the column headings; every cell arrives as the text a cashier reads in it.
//
// Text files are read as a stream, with progress and a way to stop; their encoding is decided on the
// evidence of the whole file, or chosen by the user. read() keeps the table within the limits of a
// spreadsheet (SheetStream::MaxRows rows, SheetStream::MaxCells cells) for a preview of every row;
// stream() keeps nothing and checks a file of millions of rows.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct ImportTable {
    QStringList headings;       // row 1, each at most 50 characters
    QVector<QStringList> rows;  // rows 2 …, each padded to the heading count
    QString encoding;           // a text file's encoding as read ("UTF-8", "GB18030", …); empty for a spreadsheet
};

namespace importfile {

struct ReadOptions {
    QString encoding;           // a text file's encoding (one of encodings()); empty = decided from the file
    // Called now and then with the bytes read so far and the total; returning false stops the reading
    // (the read fails with CancelledMessage).
    std::function<bool(qint64 done, qint64 total)> progress;
};

inline const QString CancelledMessage = QStringLiteral("已取消读取文件。");

// Reads the file; false with a reason in *error (missing, empty, damaged, protected, not a table,
// beyond the limits, cancelled).
bool read(const QString &fileName, ImportTable &table, QString *error, const ReadOptions &options = {});

// Bounds of a text file read as a stream: no rows are kept, so only input no table can be is refused.
constexpr qint64 StreamMaxBytes = qint64(1024) * 1024 * 1024;
constexpr int StreamMaxRows = 10000000;

// The rows of a file handed over one at a time and not kept: `headings` once with row 1 (as
// ImportTable::headings) and the text file's encoding, then `row` for every further row with its row
// number in the file; returning false stops the reading. Blank rows at the end are left out. A text
// file streams in bounded memory whatever its size up to StreamMaxBytes and StreamMaxRows (a cell of
// more than 32767 characters or a row of more columns than a spreadsheet holds is refused); a
// spreadsheet is read within its reader's limits. False with a reason as read(); an empty reason
// when a sink stopped.
struct RowSink {
    std::function<bool(const QStringList &headings, const QString &encoding)> headings;
    std::function<bool(int fileRow, const QStringList &cells)> row;
};
bool stream(const QString &fileName, const RowSink &sink, QString *error, const ReadOptions &options = {});

// The encodings a text file can be read in.
QStringList encodings();
// The encoding of a text file's bytes: a byte-order mark decides; else UTF-8 when the multi-byte
// sequences valid as UTF-8 outnumber the bytes that are not (a stray byte in a UTF-8 file does not
// turn it into GB18030), else GB18030.
QString detectEncoding(const QByteArray &bytes);
// The separator (comma, semicolon or tab, whichever splits the first lines most evenly).
QChar detectSeparator(const QString &text);
// Fields with quotes ("a,b", "say ""hi""", line breaks inside quotes).
QVector<QStringList> parseDelimited(const QString &text, QChar separator);
}
