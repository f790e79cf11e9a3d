/*
 * Implements PreparedLoop through Qt SQL. The statement is prepared once at construction; each
 * round binds values, then either runs the statement with execOnce or steps its rows with next.
 * Money columns are read with the storage form given at construction.
 */
#include "PreparedLoop.h"

#include "DriverMessages.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The loop through Qt SQL, for every engine.
class QueryLoop final : public PreparedLoop {
public:
    QueryLoop(const QSqlDatabase &db, const QString &sql, MoneyStorage storage)
        : m_query(db), m_sql(sql), m_storage(storage)
    {
        // Set before prepare: the rows are read once, in order.
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql))
            throw DbError(DriverMessages::forUser(m_query.lastError()), sql);
    }

    void bind(int pos, const QVariant &v) override
    {
        // Any new binding marks the query as not yet run, so the next call of next() executes it
        // again with the new values before stepping.
        m_started = false;
        m_query.bindValue(pos, v);
    }
    void bindInt(int pos, qint64 v) override { bind(pos, QVariant(qlonglong(v))); }
    void execOnce() override
    {
        if (!m_query.exec())
            throw DbError(DriverMessages::forUser(m_query.lastError()), m_sql);
    }
    bool next() override
    {
        if (!m_started) {
            m_started = true;
            execOnce();
        }
        return m_query.next();
    }
    bool isNull(int col) const override { return m_query.value(col).isNull(); }
    qint64 int64(int col) const override { return m_query.value(col).toLongLong(); }
    std::optional<Money> money(int col) const override { return Money::fromStored(m_query.value(col), m_storage); }

private:
    QSqlQuery m_query;
    QString m_sql;
    MoneyStorage m_storage;
    bool m_started = false;
};

} // namespace

std::unique_ptr<PreparedLoop> PreparedLoops::qtSql(const QSqlDatabase &db, const QString &sql, MoneyStorage storage)
{
    return std::make_unique<QueryLoop>(db, sql, storage);
}
