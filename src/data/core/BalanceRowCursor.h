#pragma once
// A prepared statement stepped and re-executed in a tight loop: the row-by-row recomputation and
// the many-row inserts (Database::insertRows) on SQLite. When the program is built with the SQLite library it drives the connection's own
// sqlite3 handle directly (several times faster than going through QSqlQuery per row); otherwise,
// or for another engine, it runs through QSqlQuery. Values bound are the program's own (keys,
// amounts as Database::toDb gives them, date texts); no SQL text is ever built from them.

#include "Database.h"

#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3_stmt;

class BalanceRowCursor {
public:
    BalanceRowCursor(const Database &db, const QString &sql);
    ~BalanceRowCursor();
    BalanceRowCursor(const BalanceRowCursor &) = delete;
    BalanceRowCursor &operator=(const BalanceRowCursor &) = delete;

    // Binds the values of the next execution (positions from 0).
    void bind(int pos, const QVariant &v);
    void bindInt(int pos, qint64 v);
    // Runs the statement once (for statements without result rows). Throws DbError.
    void execOnce();
    // Result rows: the first call runs the statement; false after the last row. Throws DbError.
    bool next();

    bool isNull(int col) const;
    qint64 int64(int col) const;
    std::optional<Money> money(int col) const; // as Database::moneyOrNull reads it

private:
    void fail(const QString &message) const;

    const Database &m_db;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_started = false;
    bool m_done = false;
};
