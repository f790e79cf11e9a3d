#pragma once
// The portable backup file of an account set (".radoda-backup"): a zip holding
//
//   manifest.json        format and its version, program and schema version, engine, set name, time,
//                        and per table: its part, columns (name and declared type), generated key and
//                        the last key handed out, row count, size and SHA-256 of the part
//   tables/<Table>.tsv   the table's rows, one line each, cells separated by a tab
//
// A cell is "\N" for NULL; money an integer count of ten-thousandths (exact on every engine); a date
// the client's date-time text ("yyyy-MM-dd", plus " HH:mm:ss" when not midnight, ".zzz" when the
// time has milliseconds); binary data "\x" and hexadecimal digits; a number its decimal text; a text
// its UTF-8 bytes with backslash, tab, line feed and carriage return written as \\ \t \n \r.
// The same code writes and reads the file; engines differ only in how a column keeps its value.

#include "Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVector>

class RowLoader;
class RowReader;

namespace BackupFormat {

inline const QString Suffix = QStringLiteral("radoda-backup");
inline const QString FormatName = QStringLiteral("radoda-backup");
inline constexpr int FormatVersion = 1;
inline const QString ManifestName = QStringLiteral("manifest.json");

// How a column keeps its values, from its declared type.
enum class Kind { Integer, Money, DateTime, Real, Bytes, Text };
Kind kindOf(const QString &declaredType);

struct Column {
    QString name, type;
};

struct TablePart {
    QString name;           // as the source engine's catalogue spells it
    QString part;           // entry in the zip
    QVector<Column> columns;
    QString keyColumn;      // the generated key, empty for none
    qint64 lastKey = 0;     // the largest key the source ever handed out
    qint64 rows = 0;
    qint64 bytes = 0;       // of the part, uncompressed
    QString sha256;         // of the part, uncompressed, lower-case hex
};

struct Manifest {
    int formatVersion = FormatVersion;
    QString program;        // file version of the program that wrote it
    int schemaVersion = 0;
    QString engine;         // "SQLite", "PostgreSQL"
    QString accountSet;
    QString created;        // local time, ISO
    QVector<TablePart> tables;

    qint64 totalRows() const;
    QByteArray toJson() const;
    // False with the reason when the text is not a manifest of this format.
    static bool fromJson(const QByteArray &json, Manifest &out, QString *error);
};

// Appends one cell of a row read from the source (tab first unless it is the row's first cell).
void appendCell(QByteArray &line, const QVariant &value, Kind kind, MoneyStorage storage, bool first);
// The same for the current row of a loop over the source (the engine's own cells, no QVariant for texts).
void appendCell(QByteArray &line, const RowReader &row, int col, Kind kind, MoneyStorage storage, bool first);
// Gives one cell to the loader as the target column of `kind` takes it; false when the cell does not
// fit the column.
bool loadCell(QByteArrayView cell, Kind kind, RowLoader &out);

} // namespace BackupFormat
