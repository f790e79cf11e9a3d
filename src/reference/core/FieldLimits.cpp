/*
 * Looks up declared column lengths through Database, caching them for the whole process under one
 * mutex, and turns a text that is too long into the user message; check() builds on length().
 */
#include "FieldLimits.h"

#include <QMutex>

namespace {
QMutex cacheLock;
QHash<QString, int> &cache()
{
    static QHash<QString, int> lengths;
    return lengths;
}
} // namespace

FieldLimits::FieldLimits(const Database &db, const QString &table)
    : m_db(db)
    , m_table(table)
{
}

int FieldLimits::length(const QString &column) const
{
    // The key joins the connection string, the lowercased table and the lowercased column with
    // '|', so "DeptName" and "deptname" share one entry.
    const QString key = m_db.connectionString() + QLatin1Char('|') + m_table.toLower() + QLatin1Char('|') + column.toLower();
    {
        QMutexLocker lock(&cacheLock);
        auto it = cache().constFind(key);
        if (it != cache().constEnd())
            return *it;
    }
    // The query runs outside the lock, so two threads that both miss may each query and insert
    // what they read.
    const int len = m_db.columnLength(m_table, column);
    QMutexLocker lock(&cacheLock);
    cache().insert(key, len);
    return len;
}

QString FieldLimits::check(const QString &column, const QString &value, const QString &caption) const
{
    const int len = length(column);
    if (len > 0 && value.size() > len)
        return tooLongMessage(caption, len);
    return QString();
}

QString FieldLimits::tooLongMessage(const QString &caption, int length)
{
    return QStringLiteral("%1不能超过%2个字符，请修改！").arg(caption).arg(length);
}
