#pragma once
// The one description of an account set's tables: columns with their kind, length, nullability and
// default, keys, indexes. Both engines' creation statements (Schema), the upgrade's added columns
// and tables (TDM_Main::UpgradeSchema), the change log's money columns and column names, and the
// windows' field limits (FieldLimits) come from it; nothing else declares a table.
//
// A new table is one more entry in the list in SchemaDef.cpp: a new account set gets it from the
// creation, an older one from the upgrade at its next connection.

#include <QList>
#include <QString>
#include <QStringList>

namespace SchemaDef {

enum class Kind {
    Key,      // the table's integer key, filled by the engine
    Integer,  // integer, also the keys of other tables
    SmallInt, // small integer: flags, types, sort numbers
    Money,    // exact amount (SqlDialect::moneyColumnType)
    Date,     // date, with a time when not midnight (SqlDialect::dateColumnType)
    Stamp,    // date-time a row was written (SqlDialect::dateTimeColumnType)
    Text,     // text of at most `length` characters
    LongText, // text without limit
    Blob,     // bytes (SqlDialect::blobColumnType)
};

// What a column holds, coarsely, for code that treats every table alike (copying, exporting).
enum class Family { Integer, Money, Date, Text, Blob };
Family family(Kind kind);

struct Column {
    QString name;
    Kind kind = Kind::Integer;
    int length = -1;      // Text: declared length in characters; -1 otherwise
    bool notNull = false;
    QString defaultValue; // SQL literal; empty: none
    bool late = false;    // added by the upgrade: account sets of the first version lack it
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
    // Columns carried along on engines where that spares reading the table (SqlDialect::coveringIndexes).
    QStringList covering;
    bool late = false;    // added by the upgrade: account sets of the first version lack it
};

struct Table {
    QString name;
    QList<Column> columns;
    QList<Index> indexes;
    QStringList primaryKey; // a key of several columns (a Kind::Key column is the key by itself)
    int fillPercent = 100;  // page fill on engines that keep room for updates in place
    bool late = false;      // created by the upgrade: account sets of the first version lack it

    const Column *column(const QString &name) const; // case-insensitive; nullptr when not there
};

// Every table, in creation order.
const QList<Table> &tables();
// Case-insensitive look-ups; nullptr when not described.
const Table *table(const QString &name);
const Column *column(const QString &table, const QString &column);
// The declared length of a text column in characters; -1 for other kinds and unknown columns.
int length(const QString &table, const QString &column);
// True when a column of this name holds money in some table (the change log knows only the name).
bool isMoneyColumn(const QString &column);
// The column's name as described ("accountid" -> "AccountID"; a server reports names in lower
// case); the name as given when no table has it.
QString columnName(const QString &column);

} // namespace SchemaDef
