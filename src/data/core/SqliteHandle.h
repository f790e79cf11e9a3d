#pragma once
// The connection's own sqlite3 handle, for the code that drives SQLite's library directly (built when
// that library is there: RADODA_SQLITE_API).

#ifdef RADODA_SQLITE_API
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "Database.h"

#include <sqlite3.h>

// nullptr unless the driver is Qt's SQLite driver on the same library.
inline sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

// The statement prepared on the handle; throws DbError with SQLite's message when it does not prepare.
inline sqlite3_stmt *sqlitePrepare(sqlite3 *handle, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        throw DbError(msg, sql);
    }
    return stmt;
}
#endif
