#pragma once
// A prepared statement bound, run and stepped again and again in a tight loop: the row-by-row
// recomputation of running balances and the many-row inserts (Database::insertRows) on SQLite. The
// dialect provides it (SqlDialect::prepareLoop): through the engine's own library where the dialect
// has that fast path (SqlDialect::hasNativeLoop), otherwise through Qt SQL. Values bound are the
// program's own (keys, amounts as Database::toDb gives them, date texts); no SQL text is ever built
// from them.

#include "Money.h"

#include <QVariant>

#include <memory>
#include <optional>

class QSqlDatabase;

class PreparedLoop {
public:
    virtual ~PreparedLoop() = default;
    PreparedLoop() = default;
    PreparedLoop(const PreparedLoop &) = delete;
    PreparedLoop &operator=(const PreparedLoop &) = delete;

    // Binds the values of the next execution (positions from 0).
    virtual void bind(int pos, const QVariant &v) = 0;
    virtual void bindInt(int pos, qint64 v) = 0;
    // Runs the statement once (for statements without result rows). Throws DbError.
    virtual void execOnce() = 0;
    // Result rows: the first call runs the statement; false after the last row. Throws DbError.
    virtual bool next() = 0;

    virtual bool isNull(int col) const = 0;
    virtual qint64 int64(int col) const = 0;
    virtual std::optional<Money> money(int col) const = 0; // as Database::moneyOrNull reads it
};

// The ways of running one, for SqlDialect::prepareLoop. Both throw DbError when the statement does
// not prepare.
namespace PreparedLoops {
// Through Qt SQL, on every engine.
std::unique_ptr<PreparedLoop> qtSql(const QSqlDatabase &db, const QString &sql, MoneyStorage storage);
// On the connection's own sqlite3 handle; nullptr when the program is built without the SQLite
// library or the connection's driver does not run on it.
std::unique_ptr<PreparedLoop> nativeSqlite(const QSqlDatabase &db, const QString &sql);
// True when the program is built with the SQLite library.
bool haveNativeSqlite();
} // namespace PreparedLoops
