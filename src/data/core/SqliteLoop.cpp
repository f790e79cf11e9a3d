// The SQLite fast path of PreparedLoop: the statement runs on the connection's own sqlite3 handle,
// several times faster than going through QSqlQuery per row. Built when the SQLite library
// (libsqlite3-dev, the same library Qt's SQLite driver uses) is there (RADODA_SQLITE_API).

#include "PreparedLoop.h"

#include "Database.h"

#include "SqliteHandle.h"

#ifdef RADODA_SQLITE_API

namespace {

class SqliteLoop final : public PreparedLoop {
public:
    SqliteLoop(sqlite3 *handle, const QString &sql)
        : m_sql(sql), m_stmt(sqlitePrepare(handle, sql))
    {
    }
    ~SqliteLoop() override { sqlite3_finalize(m_stmt); }

    void bind(int pos, const QVariant &v) override
    {
        rewind();
        int rc;
        const int type = v.typeId();
        if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(m_stmt, pos + 1);
        else if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Bool)
            rc = sqlite3_bind_int64(m_stmt, pos + 1, v.toLongLong());
        else if (type == QMetaType::Double)
            rc = sqlite3_bind_double(m_stmt, pos + 1, v.toDouble());
        else if (type == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, pos + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, pos + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        check(rc);
    }
    void bindInt(int pos, qint64 v) override
    {
        rewind();
        check(sqlite3_bind_int64(m_stmt, pos + 1, v));
    }
    void execOnce() override
    {
        if (m_started)
            sqlite3_reset(m_stmt);
        m_started = m_done = true;
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            failStep();
    }
    bool next() override
    {
        if (m_done)
            return false;
        m_started = true;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        if (rc != SQLITE_DONE)
            failStep();
        return false;
    }
    bool isNull(int col) const override { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    qint64 int64(int col) const override { return sqlite3_column_int64(m_stmt, col); }
    std::optional<Money> money(int col) const override
    {
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return Money::fromRaw(sqlite3_column_int64(m_stmt, col));
        case SQLITE_FLOAT:
            return Money::fromStored(QVariant(sqlite3_column_double(m_stmt, col)), MoneyStorage::TenThousandths);
        default:
            return Money::fromStored(QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)))),
                                     MoneyStorage::TenThousandths);
        }
    }

private:
    // A bind after a run starts the next run.
    void rewind()
    {
        if (m_started) {
            sqlite3_reset(m_stmt);
            m_started = m_done = false;
        }
    }
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errstr(rc)), m_sql);
    }
    [[noreturn]] void failStep()
    {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        sqlite3_reset(m_stmt);
        throw DbError(msg, m_sql);
    }

    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_started = false;
    bool m_done = false;
};

} // namespace

std::unique_ptr<PreparedLoop> PreparedLoops::nativeSqlite(const QSqlDatabase &db, const QString &sql)
{
    if (sqlite3 *h = sqliteHandle(db))
        return std::make_unique<SqliteLoop>(h, sql);
    return nullptr;
}

bool PreparedLoops::haveNativeSqlite()
{
    return true;
}

#else

std::unique_ptr<PreparedLoop> PreparedLoops::nativeSqlite(const QSqlDatabase &, const QString &)
{
    return nullptr;
}

bool PreparedLoops::haveNativeSqlite()
{
    return false;
}

#endif
