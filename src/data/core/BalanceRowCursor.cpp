/*
 * Wraps one prepared statement so that it can be bound, run and stepped many times. When built
 * with the SQLite API and the driver exposes a sqlite3 handle, it prepares and steps the statement
 * natively in m_stmt; otherwise it uses a forward-only QSqlQuery in m_query. Each method checks
 * m_stmt first to choose its path. m_started and m_done track the native statement's state, so a
 * bind after a run resets it first and next() stops once the rows are exhausted. Every failure
 * throws DbError carrying the statement's SQL.
 */
#include "BalanceRowCursor.h"

#include <QSqlDriver>
#include <QSqlError>

#ifdef RADODA_SQLITE_API
#include <sqlite3.h>
#endif

namespace {

#ifdef RADODA_SQLITE_API
// The connection's sqlite3 handle, when the driver is Qt's SQLite driver on the same library.
sqlite3 *nativeHandle(const Database &db)
{
    // Another driver, or a different sqlite3 build, reports some other type name here; the result
    // is then nullptr and the constructor falls back to QSqlQuery.
    const QVariant h = db.handle().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}
#endif

} // namespace

BalanceRowCursor::BalanceRowCursor(const Database &db, const QString &sql)
    : m_db(db), m_sql(sql)
{
#ifdef RADODA_SQLITE_API
    if (sqlite3 *h = nativeHandle(db)) {
        const QByteArray utf8 = sql.toUtf8();
        // The error message is read before finalizing, since finalizing could discard it. m_stmt
        // is cleared so that the destructor does not finalize it a second time.
        if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DbError(msg, sql);
        }
        // On the native path no QSqlQuery is created, so m_query stays null from here on.
        return;
    }
#endif
    m_query = std::make_unique<QSqlQuery>(db.handle());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(sql))
        throw DbError(m_query->lastError().text(), sql);
}

BalanceRowCursor::~BalanceRowCursor()
{
#ifdef RADODA_SQLITE_API
    if (m_stmt)
        sqlite3_finalize(m_stmt);
#endif
}

void BalanceRowCursor::fail(const QString &message) const
{
    throw DbError(message, m_sql);
}

void BalanceRowCursor::bind(int pos, const QVariant &v)
{
#ifdef RADODA_SQLITE_API
    if (m_stmt) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset. A
        // reset keeps the other bindings, so only the changed positions need binding again.
        if (m_started) {
            sqlite3_reset(m_stmt);
            m_started = m_done = false;
        }
        int rc;
        // SQLite parameters count from 1, while callers count from 0. Int, UInt and Bool bind as
        // int64 and byte arrays as blobs. Everything else binds as UTF-8 text, and
        // SQLITE_TRANSIENT copies it because the local buffer dies at the end of the branch.
        if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(m_stmt, pos + 1);
        else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt
                 || v.typeId() == QMetaType::Bool)
            rc = sqlite3_bind_int64(m_stmt, pos + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(m_stmt, pos + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, pos + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, pos + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errstr(rc)));
        return;
    }
#endif
    m_query->bindValue(pos, v);
}

void BalanceRowCursor::bindInt(int pos, qint64 v)
{
#ifdef RADODA_SQLITE_API
    if (m_stmt) {
        if (m_started) {
            sqlite3_reset(m_stmt);
            m_started = m_done = false;
        }
        const int rc = sqlite3_bind_int64(m_stmt, pos + 1, v);
        if (rc != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errstr(rc)));
        return;
    }
#endif
    m_query->bindValue(pos, qlonglong(v));
}

void BalanceRowCursor::execOnce()
{
#ifdef RADODA_SQLITE_API
    if (m_stmt) {
        if (m_started)
            sqlite3_reset(m_stmt);
        // A single step also accepts SQLITE_ROW, so statements that return rows run without
        // reading them. m_done makes a later next() return false until the next bind.
        const int rc = sqlite3_step(m_stmt);
        m_started = true;
        m_done = true;
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            // The reset leaves the statement reusable after the error has been thrown.
            sqlite3_reset(m_stmt);
            fail(msg);
        }
        return;
    }
#endif
    if (!m_query->exec())
        fail(m_query->lastError().text());
}

bool BalanceRowCursor::next()
{
#ifdef RADODA_SQLITE_API
    if (m_stmt) {
        if (m_done)
            return false;
        m_started = true;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        if (rc != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            sqlite3_reset(m_stmt);
            fail(msg);
        }
        return false;
    }
#endif
    // The QSqlQuery path executes on the first call; later calls only advance.
    if (!m_started) {
        m_started = true;
        if (!m_query->exec())
            fail(m_query->lastError().text());
    }
    return m_query->next();
}

bool BalanceRowCursor::isNull(int col) const
{
#ifdef RADODA_SQLITE_API
    if (m_stmt)
        return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
#endif
    return m_query->value(col).isNull();
}

qint64 BalanceRowCursor::int64(int col) const
{
#ifdef RADODA_SQLITE_API
    if (m_stmt)
        return sqlite3_column_int64(m_stmt, col);
#endif
    return m_query->value(col).toLongLong();
}

std::optional<Money> BalanceRowCursor::money(int col) const
{
#ifdef RADODA_SQLITE_API
    if (m_stmt) {
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_NULL:
            return std::nullopt;
        // An integer column is taken as Money's raw units without conversion. Floats and text go
        // through moneyOrNull, like the QSqlQuery path.
        case SQLITE_INTEGER:
            return Money::fromRaw(sqlite3_column_int64(m_stmt, col));
        case SQLITE_FLOAT:
            return m_db.moneyOrNull(QVariant(sqlite3_column_double(m_stmt, col)));
        default:
            return m_db.moneyOrNull(QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)))));
        }
    }
#endif
    return m_db.moneyOrNull(m_query->value(col));
}
