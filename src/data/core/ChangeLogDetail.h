#pragma once
// The detail of one change-log row as a person reads it: each column of the row before and after
// side by side under its caption ("AccountID" -> "所属帐户"), the columns whose value changed marked,
// and a one-line summary of the changes for the list ("金额：100 → 120；说明：… → …").

#include <QString>
#include <QVector>

namespace ChangeLog {

struct FieldChange {
    QString column;  // as stored ("Money")
    QString caption; // as shown ("金额"); the column's name when it has no caption
    QString before;  // empty: not in the row before (or NULL)
    QString after;
    bool changed = false;
};

// The columns of the row of `table` before and after (JSON objects as the log keeps them), in the
// table's order, then those the table does not describe. Text that is no JSON object comes as one
// line captioned "内容".
QVector<FieldChange> details(const QString &table, const QString &beforeJson, const QString &afterJson);
// The caption of a column in the log's windows; the column's name when none is known.
QString columnCaption(const QString &column);
// Changes only, "caption：before → after" joined by "；" (a new row: "caption：after"; a deleted
// one: "caption：before"), at most `maxFields` of them and "…" after.
QString summary(const QString &table, const QString &beforeJson, const QString &afterJson, int maxFields = 6);

} // namespace ChangeLog
