#pragma once
// Everything that differs between the database engines, in one place: connection set-up, the write
// lock, identity and column DDL, upsert, entry order with undated entries first, the numeric-text
// test, LIKE, year and month expressions, the stored form of money, and the recomputation method.
// No other file asks which engine it talks to; it asks the dialect for the piece of SQL or the
// capability it needs.

#include "Money.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class PreparedLoop;
class QSqlDatabase;
class QSqlError;

enum class Dialect { SQLite, PostgreSQL, SqlServer };

class SqlDialect {
public:
    // The dialect of a Qt driver name ("QSQLITE", "QPSQL", "QODBC"); nullptr for any other.
    static const SqlDialect *forDriver(const QString &driver);
    static const SqlDialect &of(Dialect engine);

    Dialect engine() const { return m_engine; }
    QString driverName() const;

    // --- connection -----------------------------------------------------------------------------
    // Host, port, user, password and driver options from the parsed connection string.
    void configure(QSqlDatabase &db, const QMap<QString, QString> &kv) const;
    // Statements run once after the connection opened.
    QStringList sessionSetup() const;

    // --- transactions ---------------------------------------------------------------------------
    // How long a write waits for another workstation's write, in milliseconds.
    static constexpr int WriteWaitMs = 15000;
    // Lock keys (PostgreSQL advisory locks; transaction-scoped).
    static constexpr qint64 WriteLockKey = 7253141;
    static constexpr qint64 UpgradeLockKey = 7253140;
    // True when writers line up in a queue of their own before the write lock (WriteQueue): the
    // engine's own wait is not first come, first served.
    bool queuesWriters() const { return m_engine == Dialect::SQLite; }
    // Statement that starts a write transaction, or empty when the driver's own begin is used.
    QString beginWriteStatement() const;
    // Statements run first inside a write transaction: they wait (bounded) until no other
    // connection writes to this account set, and hold that until commit or rollback.
    QStringList writeLockStatements(int waitMs) const;
    // Statement that sets the connection's wait for another writer, or empty when the wait is set
    // per transaction (writeLockStatements).
    QString writeWaitStatement(int waitMs) const;
    // Serialises schema upgrades of one database (run inside the upgrade's write transaction).
    QStringList upgradeLockStatements() const;
    // True when the error says the write lock could not be had within the wait.
    bool isLockTimeout(const QSqlError &error) const;
    static inline const QString LockTimeoutMessage =
        QStringLiteral("其他工作站正在保存数据，等待超时。请稍后再试。");

    // A function that interrupts the statement running on `db` from any thread (the statement then
    // fails), or an empty function when the driver offers no way. Made on the connection's thread.
    std::function<void()> interrupter(const QSqlDatabase &db) const;

    // --- DDL and statements ---------------------------------------------------------------------
    QString identityColumn(const QString &name) const;          // integer key filled by the engine
    QString moneyColumnType() const;  // exact amounts (see moneyIsInteger)
    QString dateColumnType() const;   // dates with an optional time of day
    QString blobColumnType() const;   // bytes
    // " WITH (...)" after a table's column list keeping pages this full, or empty.
    QString tableOptions(int fillPercent) const;
    // Index columns that only ride along (so that a scan of the index answers without the table)
    // are worth their room (SQLite; the server's planner reads the table for them anyway).
    bool coveringIndexes() const { return m_engine == Dialect::SQLite; }
    QString addColumn(const QString &table, const QString &column, const QString &type) const;
    QString insertIgnoringDuplicates(const QString &insert) const; // upsert: keep the existing row
    // The INSERT with what makes the engine return the new key, or the INSERT as it is when the
    // key is read from the driver afterwards (insertReturnsKey false).
    bool insertReturnsKey() const;
    QString insertReturning(const QString &insert, const QString &keyColumn) const;
    // Many rows written together travel several per statement (a server answers every statement
    // with a round trip); SQLite runs one prepared row statement again for each row (faster in
    // process, measured).
    bool manyRowsPerStatement() const { return m_engine == Dialect::PostgreSQL; }
    // Bound values one statement may carry.
    int maxBoundValues() const { return m_engine == Dialect::SQLite ? 999 : 30000; }
    // One bound count: that many fresh keys of the table's identity column, one per row (SQLite:
    // only inside the write transaction, which keeps them).
    QString reserveKeysQuery(const QString &table, const QString &keyColumn) const;
    QString tableExistsQuery() const;  // one bound table name; COUNT > 0 when it exists (empty: ask the driver)
    QString tableNamesQuery() const;   // the names of the account set's tables (empty: ask the driver)
    QString columnTypesQuery() const;  // one bound table name; rows of (name, declared type or length)

    // --- expressions ----------------------------------------------------------------------------
    // Ascending order over a date column with NULL (undated) first, then the tie-breaker.
    QString orderNullsFirst(const QString &dateColumn, const QString &tieBreaker) const;
    // True when the text column holds a plain decimal number (optional sign, digits, one point).
    QString isNumericText(const QString &column) const;
    QString numericTextValue(const QString &column) const; // its value, for a SUM
    QString like(const QString &column) const;             // case-insensitive, with ESCAPE '\'
    QString yearOf(const QString &column) const;
    QString monthOf(const QString &column) const;
    // A bound money value as an exact operand in an expression.
    QString moneyParameter() const;

    // --- money ----------------------------------------------------------------------------------
    QVariant moneyToDb(Money m) const;
    QVariant moneyNull() const;
    std::optional<Money> moneyFromDb(const QVariant &v) const;
    // True when money columns hold the exact integer count of ten-thousandths.
    bool moneyIsInteger() const { return m_engine == Dialect::SQLite; }
    MoneyStorage moneyStorage() const { return moneyIsInteger() ? MoneyStorage::TenThousandths : MoneyStorage::Decimal; }

    // --- recomputation method -------------------------------------------------------------------
    // Set-based UPDATE with a running SUM() OVER (PostgreSQL) or one ordered read with one prepared
    // UPDATE per changed row (SQLite: faster there, measured).
    bool setBasedRecalc() const { return m_engine != Dialect::SQLite; }
    // Transaction-local planner settings (SET LOCAL) are available.
    bool hasLocalSettings() const { return m_engine == Dialect::PostgreSQL; }
    // A page-cache size can be raised for a long recomputation (PRAGMA cache_size).
    bool hasPageCache() const { return m_engine == Dialect::SQLite; }
    // Key slices for lazily loading long lists: a server answers each slice with a round trip.
    int keySliceDivisor() const { return m_engine == Dialect::PostgreSQL ? 5 : 1; }

    // --- prepared loops -------------------------------------------------------------------------
    // A prepared statement for a tight loop of binds, runs and steps (PreparedLoop): on the engine's
    // own library where hasNativeLoop(), through Qt SQL otherwise. Throws DbError.
    std::unique_ptr<PreparedLoop> prepareLoop(const QSqlDatabase &db, const QString &sql) const;
    // True when prepareLoop runs the statements on the engine's own library (SQLite, when the
    // program is built with it: several times faster per row than Qt SQL, measured).
    bool hasNativeLoop() const;

    // --- monthly sums of the journal -------------------------------------------------------------
    // BalanceMonthSum holds, per account (-1 for entries without one) and month ('yyyy-MM', '' for
    // undated entries), the sum of the signed amounts of the journal, kept by triggers on Balance so
    // that every writer (also one outside the program) keeps it. A recomputation checks its start
    // value against it instead of summing the whole journal. Statements that create the table and
    // its triggers; the table is described in SchemaDef. Statements that create the triggers; empty
    // when the engine keeps no such sums.
    QStringList balanceMonthSumTriggers() const;
    // The month key of a date column, as the triggers store it.
    QString monthKey(const QString &dateColumn) const;

    // --- change log and notices between workstations --------------------------------------------
    // Column type of a stored date-time (server timestamp, or the client's date-time text).
    QString dateTimeColumnType() const;
    // The current date-time as the engine stores it: the server's clock on a server.
    QString currentDateTime() const;
    // The notice channel of the connection's account set, asked once after connecting; empty when
    // the engine has no notices (SQLite: other connections' commits show in dataVersionQuery).
    QString notifyChannelQuery() const;
    // Sends one notice (bound channel and payload); delivered to listeners when the transaction
    // commits, dropped when it rolls back.
    QString notifyStatement() const;
    // A number that changes whenever another connection committed (SQLite); empty elsewhere.
    QString dataVersionQuery() const;

    // --- whole-set copies (backup and restore) ---------------------------------------------------
    // The account set's own tables (no engine catalogue), by name.
    QString tableListQuery() const;
    // One bound table name; rows of (column, declared type, 1 for the table's generated key else 0)
    // in the table's column order.
    QString columnKindsQuery() const;
    // Starts a read-only transaction that sees one consistent state of the whole set while other
    // connections keep writing (ended by ROLLBACK).
    QString readSnapshotStatement() const;
    // A server sends a query's whole result at once: long reads go through a cursor fetched in
    // slices. Empty on engines whose forward-only query already streams.
    QString declareCursor(const QString &cursor, const QString &select) const;
    QString fetchCursor(const QString &cursor, int rows) const;
    // The largest key the table's key generator ever handed out (no row: none handed out yet).
    QString lastKeyQuery(const QString &table, const QString &keyColumn) const;
    // Statements run before filling a brand-new database that nothing else uses yet and that is
    // thrown away when the filling fails (SQLite: the journal in memory, no syncs on the way, a
    // larger page cache; the caller syncs the file when done).
    QStringList bulkLoadStatements() const;
    // Statements that make the key generator continue after the bound value (each binds it once).
    QStringList keyFloorStatements(const QString &table, const QString &keyColumn) const;

private:
    explicit SqlDialect(Dialect engine) : m_engine(engine) {}
    Dialect m_engine;
};
