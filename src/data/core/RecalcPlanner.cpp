/*
 * Collects the places of touched journal entries and folds them into a RecalcPlan: for each
 * account the earliest touched date, for the total the earliest date overall, and the moves when
 * every change came through moved(). An undated place widens the range to the first entry.
 */
#include "RecalcPlanner.h"

namespace {
// The day of a stored BalanceDate value (invalid for NULL).
QDate dayOf(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Any other type is read as text whose first ten characters form an ISO date; text that does
    // not parse gives an invalid date and so counts as undated.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}
} // namespace

RecalcPlanner::RecalcPlanner(const QDate &totalNoLaterThan)
    : m_bound(totalNoLaterThan)
{
}

void RecalcPlanner::touch(int accountId, const QDate &date)
{
    m_dateOnly = true;
    touchPlace(accountId, date);
}

void RecalcPlanner::moved(const EntryMove &m)
{
    if (m.before)
        touchPlace(m.oldAccount, dayOf(m.oldDate));
    if (m.after)
        touchPlace(m.newAccount, dayOf(m.newDate));
    if (m.before || m.after)
        m_moves.append(m);
}

void RecalcPlanner::touchPlace(int accountId, const QDate &date)
{
    m_any = true;
    if (!date.isValid())
        m_totalAll = true;
    else if (!m_totalFrom.isValid() || date < m_totalFrom)
        m_totalFrom = date;
    // The total is widened before this check, so an entry without account (0) still moves the
    // total's start.
    if (accountId <= 0)
        return;
    for (Account &a : m_accounts) {
        if (a.id != accountId)
            continue;
        if (!date.isValid())
            a.all = true;
        else if (date < a.from)
            a.from = date;
        return;
    }
    m_accounts.append({accountId, !date.isValid(), date});
}

RecalcPlan RecalcPlanner::plan(bool refreshJournal) const
{
    RecalcPlan p;
    p.refreshJournal = refreshJournal;
    if (!m_any)
        return p;
    if (!m_dateOnly)
        p.moves = m_moves;
    for (const Account &a : m_accounts)
        p.accounts.append(qMakePair(a.id, a.all ? QDate() : a.from));
    if (m_totalAll) {
        p.totalAll = true;
    } else {
        p.totalFrom = m_totalFrom;
        // The bound only moves the start earlier: when every touched date lies after it, the total
        // starts at the bound, and an earlier touched date stays.
        if (m_bound.isValid() && m_bound < p.totalFrom)
            p.totalFrom = m_bound;
    }
    return p;
}
