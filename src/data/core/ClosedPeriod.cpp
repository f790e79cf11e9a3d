/*
 * Reads and moves the books' closing date, which is stored as a SysConfig setting. An instance
 * caches the date on first use for repeated isClosed() and check() calls. The static close() and
 * reopen() first validate the caller and date. They then re-read the stored date inside their own
 * transaction and write through WriteSysConfig, so the comparison and the write see the same
 * value.
 */
#include "ClosedPeriod.h"

#include "DM_Main.h"
#include "DateText.h"
#include "Database.h"
#include "OperationContext.h"

ClosedPeriod::ClosedPeriod(const Database &db)
    : m_db(db)
{
}

QDate ClosedPeriod::read(const Database &db)
{
    // Read without storing a default: a read must not write.
    const QVariant v = db.scalar(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = ? AND ItemName = ? "
                                                "ORDER BY ID"),
                                 {Group, Item});
    if (!v.isValid() || v.isNull())
        return QDate();
    // Text that does not parse with ShortDateFormat gives an invalid date, which means nothing is
    // closed.
    return QDate::fromString(v.toString().trimmed(), ShortDateFormat);
}

QDate ClosedPeriod::closingDate() const
{
    // Cached once per instance: a close made after the first read is not seen by this object.
    if (!m_date)
        m_date = read(m_db);
    return *m_date;
}

bool ClosedPeriod::isClosed(const QDate &date) const
{
    const QDate closing = closingDate();
    if (!closing.isValid())
        return false;
    // The closing day itself is closed: with 2024-03-31 closed, that date is refused and
    // 2024-04-01 is allowed.
    return !date.isValid() || date <= closing;
}

void ClosedPeriod::check(const QDate &date) const
{
    if (isClosed(date))
        throw DbError(ClosedMessage);
}

namespace {
void store(const Database &db, const QDate &date)
{
    // An invalid date is stored as empty text, which read() turns back into nothing closed.
    TDM_Main::WriteSysConfig(db, ClosedPeriod::Group, ClosedPeriod::Item, date.isValid() ? Database::dateText(date) : QString());
}
} // namespace

void ClosedPeriod::close(const Database &db, const QDate &date, bool isAdmin, const QDate &today)
{
    if (!isAdmin)
        throw DbError(QStringLiteral("只有系统管理员才能结账！"));
    if (!date.isValid())
        throw DbError(QStringLiteral("请输入结账日期！"));
    if (date > today)
        throw DbError(QStringLiteral("结账日期不能晚于今天！"));
    OperationContext::Scope scope(QStringLiteral("期末结账"));
    Database::Transaction tx(db);
    const QDate current = read(db);
    // With 2024-03-31 already closed, closing to the same date is refused and 2024-04-30 is
    // accepted.
    if (current.isValid() && date <= current)
        throw DbError(QStringLiteral("已结账至%1，结账日期必须晚于该日期！").arg(Database::dateText(current)));
    store(db, date);
    tx.commit();
}

void ClosedPeriod::reopen(const Database &db, const QDate &date, bool isAdmin)
{
    if (!isAdmin)
        throw DbError(QStringLiteral("只有系统管理员才能反结账！"));
    OperationContext::Scope scope(QStringLiteral("反结账"));
    Database::Transaction tx(db);
    const QDate current = read(db);
    if (!current.isValid())
        throw DbError(QStringLiteral("尚未结账，无需反结账！"));
    // Reopening must move strictly back: from 2024-04-30 to 2024-03-31 is allowed, while an
    // invalid date clears the setting and opens every period.
    if (date.isValid() && date >= current)
        throw DbError(QStringLiteral("已结账至%1，反结账日期必须早于该日期！").arg(Database::dateText(current)));
    store(db, date);
    tx.commit();
}
