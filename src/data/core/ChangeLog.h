#pragma once
// The change log (table ChangeLog, "操作日志"): every write of entries, accounts, transfers,
// receivables, payables, settlements, categories, users, rights and settings adds one row in the same
// transaction: time (the server's clock on PostgreSQL), login user, workstation, window or command,
// table, key, action, and the row before and after as compact JSON. The stores call it right where
// they write, so no window can store without a trace; a rolled-back write leaves no row. Each row
// also names the table and key for the notices to the other workstations (Database::noteChange).
// Nothing in the program deletes from the log.

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Database;

namespace ChangeLog {

inline const QString Inserted = QStringLiteral("新增");
inline const QString Updated = QStringLiteral("修改");
inline const QString Deleted = QStringLiteral("删除");

// The row of `table` whose `keyColumn` is `key`, as compact JSON (empty when there is none). NULL
// columns are left out, money is exact decimal text, passwords are masked.
QString snapshot(const Database &db, const QString &table, const QString &keyColumn, const QVariant &key);
// Compact JSON text of an object the caller built.
QString json(const QJsonObject &object);
// A column as the log writes it (canonical name, exact money, date-time text; invalid: left out).
QJsonValue jsonValue(const Database &db, const QString &column, const QVariant &value);

// Adds one row. before/after: compact JSON, empty for none.
void record(const Database &db, const QString &table, const QString &key, const QString &action,
            const QString &before, const QString &after);

// Adds one row per change of the same table and action, several rows per statement.
struct Change {
    QString key, before, after;
};
void recordAll(const Database &db, const QString &table, const QString &action, const QVector<Change> &changes);

// The usual three, reading the row themselves.
void inserted(const Database &db, const QString &table, const QString &keyColumn, const QVariant &key);
void updated(const Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
             const QString &before);
void deleted(const Database &db, const QString &table, const QVariant &key, const QString &before);

// --- reading (the "操作日志" window) ------------------------------------------------------------
struct Filter {
    QDate from, to;    // invalid: open
    QString user;      // exact; empty: everybody
    QString table;     // exact; empty: every table
    QString text;      // contained in key, source, workstation, before or after; empty: anything
};
struct Row {
    qint64 LogID = 0;
    QString LogTime, UserName, Workstation, Source, TableName, RecordKey, Action, BeforeData, AfterData;
};
QString selectSql(const Database &db, const Filter &f, QVariantList &params);
QVector<Row> list(const Database &db, const Filter &f, int limit = 100000);
QStringList users(const Database &db);
QStringList tables(const Database &db);
// The name a table goes by in the window ("Balance" -> "收支记录"); the table name when unknown.
QString tableCaption(const QString &table);

} // namespace ChangeLog
