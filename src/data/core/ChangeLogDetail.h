#pragma once
// The detail of one change-log row as a person reads it: each column of the row before and after
// side by side under its caption ("AccountID" -> "所属帐户"), the columns whose value changed marked,
// and a one-line summary of the changes for the list ("金额：100 → 120；说明：… → …").

#include <QHash>
#include <QString>
#include <QVector>

class Database;

namespace ChangeLog {

struct FieldChange {
    QString column;  // as stored ("Money")
    QString caption; // as shown ("金额"); the column's name when it has no caption
    QString before;  // empty: not in the row before (or NULL)
    QString after;
    bool changed = false;
};

// What the keys in logged rows stand for: lower-case column ("accountid") -> key -> name ("现金"),
// for accounts, categories, projects, settlement methods, counterparties and users.
using KeyNames = QHash<QString, QHash<qint64, QString>>;
KeyNames keyNames(const Database &db);

// The columns of the row of `table` before and after (JSON objects as the log keeps them), in the
// table's order, then those the table does not describe. Text that is no JSON object comes as one
// line captioned "内容". With `names`, a key a name is known for reads "现金（3）".
QVector<FieldChange> details(const QString &table, const QString &beforeJson, const QString &afterJson,
                             const KeyNames *names = nullptr);
// The caption of a column in the log's windows; the column's name when none is known.
QString columnCaption(const QString &column);
// Changes only, "caption：before → after" joined by "；" (a new row: "caption：after"; a deleted
// one: "caption：before"), at most `maxFields` of them and "…" after; keys named as in details().
QString summary(const QString &table, const QString &beforeJson, const QString &afterJson, int maxFields = 6,
                const KeyNames *names = nullptr);

} // namespace ChangeLog
