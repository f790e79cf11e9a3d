#include "JournalKeys.h"

#include "BalanceShift.h"
#include "Database.h"
#include "DateText.h"

#include <QDateTime>
#include <QSqlQuery>

JournalKeyCursor::JournalKeyCursor(JournalKeyOrder order)
    : m_order(std::move(order)), m_phase(m_order.descending ? Phase::Values : Phase::LeadingNulls)
{
}

void JournalKeyCursor::read(const Database &db, QVector<qint64> &out, int limit)
{
    int want = limit;
    while (m_phase != Phase::Done) {
        const int got = readPhase(db, out, want);
        if (want > 0) {
            want -= got;
            if (want <= 0)
                return;
        }
    }
}

QString JournalKeyCursor::expression() const
{
    switch (m_order.by) {
    case JournalKeyOrder::By::Income: return QStringLiteral("CASE WHEN A.Type = 1 THEN A.Money END");
    case JournalKeyOrder::By::Payout: return QStringLiteral("CASE WHEN A.Type = 1 THEN NULL ELSE A.Money END");
    case JournalKeyOrder::By::Balance:
        return BalanceShift::balanceSql(QStringLiteral("A"), m_order.accountBalance);
    case JournalKeyOrder::By::Date: break;
    }
    return QStringLiteral("A.BalanceDate");
}

int JournalKeyCursor::readPhase(const Database &db, QVector<qint64> &out, int limit)
{
    const bool desc = m_order.descending;
    const bool values = m_phase == Phase::Values;
    const QString expr = expression();
    const SqlCondition &cond = m_order.cond;
    QVariantList params = cond.params;
    QString more = expr + (values ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    QString orderBy;
    if (values) {
        if (m_lastId > 0) {
            more += QStringLiteral(" AND (%1, A.BalanceID) %2 (?, ?)").arg(expr, desc ? QStringLiteral("<") : QStringLiteral(">"));
            params << m_lastValue << m_lastId;
        }
        orderBy = desc ? QStringLiteral("%1 DESC, A.BalanceID DESC").arg(expr) : QStringLiteral("%1, A.BalanceID").arg(expr);
    } else {
        if (m_lastId > 0) {
            more += desc ? QStringLiteral(" AND A.BalanceID < ?") : QStringLiteral(" AND A.BalanceID > ?");
            params << m_lastId;
        }
        orderBy = desc ? QStringLiteral("A.BalanceID DESC") : QStringLiteral("A.BalanceID");
    }
    const QString where = QStringLiteral(" WHERE ") +
                          (cond.isEmpty() ? more : QStringLiteral("(") + cond.sql + QStringLiteral(") AND ") + more);
    QString sql = QStringLiteral("SELECT A.BalanceID, %1 FROM ").arg(expr) + JournalQuery::fromClauseFor(cond) + where +
                  QStringLiteral(" ORDER BY ") + orderBy;
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QSqlQuery q = db.exec(sql, params);
    int n = 0;
    QVariant lastValue;
    while (q.next()) {
        m_lastId = q.value(0).toLongLong();
        lastValue = q.value(1);
        out.append(m_lastId);
        ++n;
    }
    if (limit <= 0 || n < limit) {
        // This phase is read: on to the next one, from its start.
        if (m_phase == Phase::LeadingNulls)
            m_phase = Phase::Values;
        else if (m_phase == Phase::Values && desc)
            m_phase = Phase::TrailingNulls;
        else
            m_phase = Phase::Done;
        m_lastId = 0;
        m_lastValue = QVariant();
    } else if (values) {
        m_lastValue = bound(db, lastValue);
    }
    return n;
}

QVariant JournalKeyCursor::bound(const Database &db, const QVariant &v) const
{
    if (m_order.by != JournalKeyOrder::By::Date)
        return db.toDb(db.moneyOrNull(v)); // bound in the engine's own form of money, exactly
    // A server's timestamp comes back as a QDateTime in the client's time zone, and the driver would
    // bind it back as UTC: with the client and the server session in different zones the next slice
    // would start hours off (entries listed twice or left out). Bind the wall-clock text instead,
    // as every date is bound.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? DateTimeFormat + QStringLiteral(".zzz") : DateTimeFormat);
    }
    return v;
}
