/*
 * Writes and reads the ChangeLog table. jsonValue() turns one column into the value the log
 * stores, and snapshot() builds a row's image from those values. record() and recordAll() insert
 * log rows with the current operation context, cut the text columns to their stored lengths and
 * then call Database::noteChange for each key. The inserted, updated and deleted helpers pair
 * snapshots with record(); for an update, the caller takes the before image itself before writing.
 * selectSql() and list() build the filtered, newest-first query for the log window.
 */
#include "ChangeLog.h"

#include "Database.h"
#include "FieldLimits.h"
#include "OperationContext.h"
#include "SchemaDef.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

namespace {

QVariant textOrNull(const QString &s)
{
    // An empty string becomes a typed null QVariant, so a missing before or after image is stored
    // as NULL rather than as empty text.
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

QString timeText(const QVariant &v)
{
    // Date-times use the database's text format; anything else goes through toString().
    if (v.typeId() == QMetaType::QDateTime)
        return Database::dateTimeText(v.toDateTime());
    return v.toString();
}

} // namespace

namespace ChangeLog {

QJsonValue jsonValue(const Database &db, const QString &column, const QVariant &value)
{
    // Undefined tells snapshot() to leave the column out, so NULL columns never appear in the
    // JSON.
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Undefined);
    const QString lower = column.toLower();
    // The comparison uses the lowered name, so a column called Password in any letter case is
    // masked.
    if (lower == QLatin1String("password"))
        return QStringLiteral("******");
    // Money columns are stored as the decimal text db.money() gives, not as JSON numbers.
    if (SchemaDef::isMoneyColumn(lower))
        return db.money(value).toPlainString();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        // Integers and booleans become JSON numbers through double; true is stored as 1.
        return double(value.toLongLong());
    case QMetaType::QDateTime:
        return Database::dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return Database::dateText(value.toDate());
    default:
        return value.toString();
    }
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString snapshot(const Database &db, const QString &table, const QString &keyColumn, const QVariant &key)
{
    std::optional<QJsonObject> o;
    // The key is bound as a parameter, while the table and column names are spliced into the SQL
    // text.
    db.forEachRow(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key}, [&](const QSqlQuery &q) {
        // Only the first matching row forms the image; later rows with the same key are ignored.
        if (o)
            return;
        const QSqlRecord rec = q.record();
        o.emplace();
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i);
            const QJsonValue v = jsonValue(db, name, q.value(i));
            if (!v.isUndefined())
                o->insert(SchemaDef::columnName(name), v);
        }
    });
    // No row gives an empty string, which textOrNull() later stores as NULL.
    return o ? json(*o) : QString();
}

namespace {
const QString InsertHead = QStringLiteral("INSERT INTO ChangeLog (LogTime, UserName, Workstation, Source, TableName, "
                                          "RecordKey, Action, BeforeData, AfterData) VALUES ");
QString insertRow(const Database &db)
{
    // LogTime is the SQL dialect's current date-time expression, spliced into each VALUES group
    // rather than bound, so the database supplies the time.
    return QStringLiteral("(%1, ?, ?, ?, ?, ?, ?, ?, ?)").arg(db.sql().currentDateTime());
}
int columnLength(const char *column)
{
    return FieldLimits(QStringLiteral("ChangeLog")).length(QString::fromLatin1(column));
}
QVariantList rowValues(const QString &table, const QString &key, const QString &action, const QString &before,
                       const QString &after)
{
    // Written with every change: the lengths are looked up once.
    static const int lengths[] = {columnLength("UserName"), columnLength("Workstation"), columnLength("Source"),
                                  columnLength("TableName"), columnLength("RecordKey")};
    // User, workstation, source, table and key are cut to their column lengths; action, before and
    // after are passed uncut.
    return {FieldLimits::cut(OperationContext::user(), lengths[0]), FieldLimits::cut(OperationContext::workstation(), lengths[1]),
            FieldLimits::cut(OperationContext::source(), lengths[2]), FieldLimits::cut(table, lengths[3]),
            FieldLimits::cut(key, lengths[4]), action, textOrNull(before), textOrNull(after)};
}
} // namespace

void record(const Database &db, const QString &table, const QString &key, const QString &action,
            const QString &before, const QString &after)
{
    // The log row comes first, then the change notice, both inside the caller's transaction.
    db.execAffected(InsertHead + insertRow(db), rowValues(table, key, action, before, after));
    db.noteChange(table, key);
}

void recordAll(const Database &db, const QString &table, const QString &action, const QVector<Change> &changes)
{
    QVector<QVariantList> rows;
    rows.reserve(changes.size());
    for (const Change &c : changes)
        rows << rowValues(table, c.key, action, c.before, c.after);
    // All rows share one head and one VALUES template; the notices follow, one per change, even
    // for repeated keys.
    db.insertRows(InsertHead, insertRow(db), rows);
    for (const Change &c : changes)
        db.noteChange(table, c.key);
}

void inserted(const Database &db, const QString &table, const QString &keyColumn, const QVariant &key)
{
    // The after image is read once the row exists, so it includes any values the database filled
    // in.
    record(db, table, key.toString(), Inserted, QString(), snapshot(db, table, keyColumn, key));
}

void updated(const Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
             const QString &before)
{
    // The caller supplies the before image taken before its UPDATE; the after image is read here.
    record(db, table, key.toString(), Updated, before, snapshot(db, table, keyColumn, key));
}

void deleted(const Database &db, const QString &table, const QVariant &key, const QString &before)
{
    record(db, table, key.toString(), Deleted, before, QString());
}

QString selectSql(const Database &db, const Filter &f, QVariantList &params)
{
    QString sql = QStringLiteral("SELECT LogID, LogTime, UserName, Workstation, Source, TableName, RecordKey, Action, "
                                 "BeforeData, AfterData FROM ChangeLog WHERE 2>1");
    if (f.from.isValid()) {
        sql += QStringLiteral(" AND LogTime >= ?");
        params << db.toDb(f.from);
    }
    if (f.to.isValid()) {
        sql += QStringLiteral(" AND LogTime < ?");
        // The upper bound is exclusive at the day after `to`, so every time on that last day
        // matches: to = day D admits times before midnight starting D+1.
        params << db.toDb(f.to.addDays(1));
    }
    if (!f.user.isEmpty()) {
        sql += QStringLiteral(" AND UserName = ?");
        params << f.user;
    }
    if (!f.table.isEmpty()) {
        sql += QStringLiteral(" AND TableName = ?");
        params << f.table;
    }
    if (!f.text.isEmpty()) {
        QStringList any;
        // One LIKE per column, each with its own bound copy of the pattern, joined with OR, so a
        // match in any of the five columns qualifies.
        for (const char *c : {"RecordKey", "Source", "Workstation", "BeforeData", "AfterData"}) {
            any << db.likeClause(QString::fromLatin1(c));
            params << Database::containsPattern(f.text);
        }
        sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // Newest first by LogID, the insertion order, not by LogTime.
    return sql + QStringLiteral(" ORDER BY LogID DESC");
}

QVector<Row> list(const Database &db, const Filter &f, int limit)
{
    QVariantList params;
    const QString sql = selectSql(db, f, params);
    QSqlQuery q = db.exec(sql, params);
    QVector<Row> out;
    // The SQL carries no LIMIT; reading stops once `limit` rows have been collected.
    while (q.next() && out.size() < limit) {
        Row r;
        r.LogID = q.value(0).toLongLong();
        r.LogTime = timeText(q.value(1));
        r.UserName = q.value(2).toString();
        r.Workstation = q.value(3).toString();
        r.Source = q.value(4).toString();
        r.TableName = q.value(5).toString();
        r.RecordKey = q.value(6).toString();
        r.Action = q.value(7).toString();
        r.BeforeData = q.value(8).toString();
        r.AfterData = q.value(9).toString();
        out << r;
    }
    return out;
}

namespace {
QStringList distinct(const Database &db, const QString &column)
{
    QStringList out;
    // The column name comes only from users() and tables(); NULLs are excluded and the database
    // sorts the list.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM ChangeLog WHERE %1 IS NOT NULL ORDER BY %1").arg(column));
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

QStringList users(const Database &db)
{
    return distinct(db, QStringLiteral("UserName"));
}

QStringList tables(const Database &db)
{
    return distinct(db, QStringLiteral("TableName"));
}

QString tableCaption(const QString &table)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("Balance"), QStringLiteral("收支记录")},
        {QStringLiteral("Account"), QStringLiteral("帐户")},
        {QStringLiteral("AccountTransfer"), QStringLiteral("资金转帐")},
        {QStringLiteral("AccountReceivable"), QStringLiteral("应收款")},
        {QStringLiteral("AccountPayable"), QStringLiteral("应付款")},
        {QStringLiteral("ReceiveReg"), QStringLiteral("收款登记")},
        {QStringLiteral("PayReg"), QStringLiteral("付款登记")},
        {QStringLiteral("BalanceType"), QStringLiteral("收支科目")},
        {QStringLiteral("UserInfo"), QStringLiteral("登录人员")},
        {QStringLiteral("SysConfig"), QStringLiteral("系统设置")},
        {QStringLiteral("BankStatement"), QStringLiteral("银行对账单")},
        {QStringLiteral("ReconcileMatch"), QStringLiteral("银行对账")},
        {QStringLiteral("TaxBracket"), QStringLiteral("个人所得税税率表")},
        {QStringLiteral("DepositRate"), QStringLiteral("存款利率表")},
    };
    // Unknown tables fall back to their own name.
    return captions.value(table, table);
}

} // namespace ChangeLog
