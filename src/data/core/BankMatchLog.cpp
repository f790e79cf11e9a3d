/*
 * Serializes bank reconciliation matches for the change log and deletes them. read() loads a
 * match's account and kind, plus its sorted entry and line keys, and passes them to json(). drop()
 * reads every match before deleting anything, so each removed match leaves a before-image; it then
 * deletes lines, entries and headers with one statement each and logs all of them in one recordAll
 * call. dropForEntries() turns entry keys into the distinct matches that hold them and hands those
 * to drop().
 */
#include "BankMatchLog.h"

#include "ChangeLog.h"
#include "Database.h"

#include <QJsonArray>

namespace BankMatchLog {

namespace {
// Runs a query with one bound parameter and collects its first column as 64-bit keys, in the order
// the query returns them.
QVector<qint64> keys(const Database &db, const QString &sql, qint64 matchId)
{
    QVector<qint64> out;
    QSqlQuery q = db.exec(sql, {matchId});
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}
QJsonArray array(const QVector<qint64> &keys)
{
    QJsonArray a;
    for (qint64 k : keys)
        a.append(k);
    return a;
}
} // namespace

QString json(qint64 matchId, int accountId, bool isAuto, const QVector<qint64> &balanceIds, const QVector<qint64> &lineIds)
{
    QJsonObject o;
    o.insert(QStringLiteral("MatchID"), matchId);
    o.insert(QStringLiteral("AccountID"), accountId);
    o.insert(QStringLiteral("IsAuto"), isAuto ? 1 : 0);
    o.insert(QStringLiteral("BalanceID"), array(balanceIds));
    o.insert(QStringLiteral("LineID"), array(lineIds));
    return ChangeLog::json(o);
}

QString read(const Database &db, qint64 matchId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT AccountID, IsAuto FROM ReconcileMatch WHERE MatchID = ?"), {matchId});
    // No ReconcileMatch row gives an empty string, which drop() takes as "skip this key".
    if (!q.next())
        return QString();
    return json(matchId, q.value(0).toInt(), q.value(1).toInt() == 1,
                keys(db, QStringLiteral("SELECT BalanceID FROM ReconcileEntry WHERE MatchID = ? ORDER BY BalanceID"), matchId),
                keys(db, QStringLiteral("SELECT LineID FROM ReconcileLine WHERE MatchID = ? ORDER BY LineID"), matchId));
}

int drop(const Database &db, const QVector<qint64> &matchIds)
{
    QVector<ChangeLog::Change> log;
    QVariantList ids;
    for (qint64 m : matchIds) {
        const QString before = read(db, m);
        // Keys with no stored match are skipped, so the count returned covers only matches that
        // existed.
        if (before.isEmpty())
            continue;
        log << ChangeLog::Change{QString::number(m), before, QString()};
        ids << m;
    }
    if (ids.isEmpty())
        return 0;
    const QString in = Database::placeholders(ids.size());
    // Lines and entries are deleted before their ReconcileMatch row; the before-images were read
    // above, so the log still holds each whole match.
    db.exec(QStringLiteral("DELETE FROM ReconcileLine WHERE MatchID IN (%1)").arg(in), ids);
    db.exec(QStringLiteral("DELETE FROM ReconcileEntry WHERE MatchID IN (%1)").arg(in), ids);
    db.exec(QStringLiteral("DELETE FROM ReconcileMatch WHERE MatchID IN (%1)").arg(in), ids);
    ChangeLog::recordAll(db, QStringLiteral("ReconcileMatch"), ChangeLog::Deleted, log);
    return int(ids.size());
}

int dropForEntries(const Database &db, const QVector<qint64> &balanceIds)
{
    if (balanceIds.isEmpty())
        return 0;
    QVariantList ids;
    for (qint64 id : balanceIds)
        ids << id;
    QVector<qint64> matches;
    db.forEachRow(QStringLiteral("SELECT DISTINCT MatchID FROM ReconcileEntry WHERE BalanceID IN (%1)").arg(Database::placeholders(ids.size())),
                  ids, [&](const QSqlQuery &q) { matches << q.value(0).toLongLong(); });
    return drop(db, matches);
}

} // namespace BankMatchLog
