/*
 * Supplies the engine-specific SQL that the data layer splices into its statements: column types,
 * connection settings, write and upgrade locks, key reservation, catalogue queries, text tests,
 * date parts, the balance triggers and money binding. of() and forDriver() hand out one static
 * instance per engine, and every method branches on m_engine. Where an engine has no form of a
 * feature, the method returns an empty string or list. Several catalogue and key methods give
 * every non-PostgreSQL engine the SQLite form.
 */
#include "SqlDialect.h"

#include "PreparedLoop.h"

#include <QSqlDatabase>
#include <QSqlError>

// Function-local statics are built on the first call and live for the program, so the references
// handed out never dangle. Any engine value not listed above falls through to the SQL Server
// instance.
const SqlDialect &SqlDialect::of(Dialect engine)
{
    static const SqlDialect sqlite(Dialect::SQLite);
    static const SqlDialect pg(Dialect::PostgreSQL);
    static const SqlDialect mssql(Dialect::SqlServer);
    switch (engine) {
    case Dialect::SQLite:
        return sqlite;
    case Dialect::PostgreSQL:
        return pg;
    case Dialect::SqlServer:
        break;
    }
    return mssql;
}

// Matching ignores case ("qpsql" works too). Any other driver gives nullptr, so the caller has to
// check the result.
const SqlDialect *SqlDialect::forDriver(const QString &driver)
{
    const QString d = driver.toUpper();
    if (d == QLatin1String("QSQLITE"))
        return &of(Dialect::SQLite);
    if (d == QLatin1String("QPSQL"))
        return &of(Dialect::PostgreSQL);
    if (d == QLatin1String("QODBC"))
        return &of(Dialect::SqlServer);
    return nullptr;
}

QString SqlDialect::driverName() const
{
    switch (m_engine) {
    case Dialect::SQLite:
        return QStringLiteral("QSQLITE");
    case Dialect::PostgreSQL:
        return QStringLiteral("QPSQL");
    case Dialect::SqlServer:
        break;
    }
    return QStringLiteral("QODBC");
}

// The database name is set for every engine; host, port, user and password only for PostgreSQL.
// The port is set only when the key exists; text that is not a number becomes 0 through toInt.
// Extra options are wrapped in single quotes, so text containing a quote is dropped rather than
// passed on. Example: "-c search_path=ab" gives "connect_timeout=5;options='-c search_path=ab'".
void SqlDialect::configure(QSqlDatabase &db, const QMap<QString, QString> &kv) const
{
    db.setDatabaseName(kv.value(QStringLiteral("database")));
    switch (m_engine) {
    case Dialect::PostgreSQL: {
        db.setHostName(kv.value(QStringLiteral("host")));
        if (kv.contains(QStringLiteral("port")))
            db.setPort(kv.value(QStringLiteral("port")).toInt());
        db.setUserName(kv.value(QStringLiteral("user")));
        db.setPassword(kv.value(QStringLiteral("password")));
        QString opts = QStringLiteral("connect_timeout=5");
        const QString extra = kv.value(QStringLiteral("options"));
        if (!extra.isEmpty() && !extra.contains(QLatin1Char('\'')))
            opts += QStringLiteral(";options='%1'").arg(extra);
        db.setConnectOptions(opts);
        // numeric values arrive as exact decimal text
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        break;
    }
    case Dialect::SQLite:
        // A writer waits this long for another connection's write (BEGIN IMMEDIATE included).
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(WriteWaitMs));
        break;
    case Dialect::SqlServer:
        break;
    }
}

QStringList SqlDialect::sessionSetup() const
{
    switch (m_engine) {
    case Dialect::SQLite:
        // WAL lets readers go on while one connection writes, and synchronous=FULL syncs the log
        // at each commit.
        return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
                // LIKE compares case-insensitively for ASCII, as ILIKE does on PostgreSQL.
                QStringLiteral("PRAGMA case_sensitive_like=OFF")};
    case Dialect::PostgreSQL:
        return {QStringLiteral("SET client_min_messages TO WARNING")};
    case Dialect::SqlServer:
        break;
    }
    return {};
}

QString SqlDialect::beginWriteStatement() const
{
    // SQLite: take the write lock at the start, waiting for the busy time-out, instead of reading
    // in a deferred transaction and failing at the first write with "database is locked".
    return m_engine == Dialect::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QString();
}

QString SqlDialect::writeWaitStatement(int waitMs) const
{
    // Changes the SQLite busy wait set by configure to waitMs for this connection; other engines
    // get nothing to run.
    if (m_engine == Dialect::SQLite)
        return QStringLiteral("PRAGMA busy_timeout = %1").arg(waitMs);
    return QString();
}

QStringList SqlDialect::writeLockStatements(int waitMs) const
{
    // The other engines get no statements: SQLite serialises writers through BEGIN IMMEDIATE. SET
    // LOCAL only lasts until the end of the current transaction, so both statements belong inside
    // an open one, with the time-out first so that it bounds the lock wait.
    if (m_engine != Dialect::PostgreSQL)
        return {};
    // One transaction-scoped advisory lock per account set, taken first: writes run one after the
    // other, each sees every row committed before it (read committed), and no two writers lock
    // rows in opposite orders (no deadlock). The wait is bounded by lock_timeout. The second half
    // of the key is the schema, so that account sets kept as schemas of one database do not wait
    // for each other.
    return {QStringLiteral("SET LOCAL lock_timeout = %1").arg(waitMs),
            QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))").arg(WriteLockKey)};
}

QStringList SqlDialect::upgradeLockStatements() const
{
    // The transaction-scoped lock is released at commit or rollback. No lock_timeout is set here,
    // so the wait follows the session's setting.
    if (m_engine != Dialect::PostgreSQL)
        return {}; // SQLite: the write transaction holds the database's write lock already
    return {QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(current_schema()))").arg(UpgradeLockKey)};
}

bool SqlDialect::isLockTimeout(const QSqlError &error) const
{
    // SQLite codes arrive as text. The message test catches a busy error that came without a
    // native code. SQL Server never counts as a time-out.
    const QString code = error.nativeErrorCode();
    switch (m_engine) {
    case Dialect::SQLite:
        return code == QLatin1String("5") || code == QLatin1String("6") // SQLITE_BUSY, SQLITE_LOCKED
            || error.text().contains(QLatin1String("database is locked"));
    case Dialect::PostgreSQL:
        return code == QLatin1String("55P03"); // lock_not_available
    case Dialect::SqlServer:
        break;
    }
    return false;
}

QString SqlDialect::identityColumn(const QString &name) const
{
    switch (m_engine) {
    case Dialect::SQLite:
        // AUTOINCREMENT makes SQLite record the largest key in sqlite_sequence, which
        // reserveKeysQuery, lastKeyQuery and keyFloorStatements read and write.
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case Dialect::PostgreSQL:
        return name + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case Dialect::SqlServer:
        break;
    }
    return name + QStringLiteral(" int IDENTITY (1, 1) NOT NULL PRIMARY KEY");
}

std::unique_ptr<PreparedLoop> SqlDialect::prepareLoop(const QSqlDatabase &db, const QString &sql) const
{
    // The native SQLite loop is tried first. When it cannot be built (null), the generic Qt loop
    // is used, binding money according to moneyStorage().
    if (hasNativeLoop()) {
        if (auto native = PreparedLoops::nativeSqlite(db, sql))
            return native;
    }
    return PreparedLoops::qtSql(db, sql, moneyStorage());
}

bool SqlDialect::hasNativeLoop() const
{
    return m_engine == Dialect::SQLite && PreparedLoops::haveNativeSqlite();
}

QString SqlDialect::moneyColumnType() const
{
    return moneyIsInteger() ? QStringLiteral("INTEGER") : QStringLiteral("numeric(19,4)");
}

QString SqlDialect::dateColumnType() const
{
    // SQLite keeps dates as text, which is why yearOf, monthOf and monthKey cut it by position:
    // the text must begin "YYYY-MM".
    return m_engine == Dialect::PostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("TEXT");
}

QString SqlDialect::blobColumnType() const
{
    return m_engine == Dialect::PostgreSQL ? QStringLiteral("bytea") : QStringLiteral("BLOB");
}

QString SqlDialect::tableOptions(int fillPercent) const
{
    // Example: 90 gives " WITH (fillfactor=90)". The leading space lets it follow the closing
    // parenthesis of CREATE TABLE directly.
    if (m_engine != Dialect::PostgreSQL || fillPercent >= 100)
        return QString();
    return QStringLiteral(" WITH (fillfactor=%1)").arg(fillPercent);
}

QString SqlDialect::addColumn(const QString &table, const QString &column, const QString &type) const
{
    switch (m_engine) {
    case Dialect::SQLite:
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type);
    case Dialect::PostgreSQL:
        // IF NOT EXISTS makes a repeated upgrade step harmless on PostgreSQL. SQLite's ADD COLUMN
        // fails when the column is already there.
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 %3").arg(table, column, type);
    case Dialect::SqlServer:
        break;
    }
    return QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type);
}

QString SqlDialect::insertIgnoringDuplicates(const QString &insert) const
{
    if (m_engine == Dialect::SqlServer)
        return insert;
    // ON CONFLICT DO NOTHING skips a row that would break any unique constraint or key. SQL Server
    // gets the insert unchanged.
    return insert + QStringLiteral(" ON CONFLICT DO NOTHING");
}

bool SqlDialect::insertReturnsKey() const
{
    return m_engine == Dialect::PostgreSQL;
}

QString SqlDialect::insertReturning(const QString &insert, const QString &keyColumn) const
{
    // Only PostgreSQL gets RETURNING, matching insertReturnsKey().
    if (m_engine == Dialect::PostgreSQL)
        return insert + QStringLiteral(" RETURNING ") + keyColumn;
    return insert;
}

QString SqlDialect::reserveKeysQuery(const QString &table, const QString &keyColumn) const
{
    // The identity's own sequence: keys handed out here are never handed out again.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("SELECT nextval(pg_get_serial_sequence('%1', '%2')) FROM generate_series(1, ?)")
            .arg(table.toLower(), keyColumn.toLower());
    // Past the largest key ever given (AUTOINCREMENT keeps it in sqlite_sequence) and the largest
    // one present; the write lock keeps every other writer out until the rows are in.
    if (m_engine == Dialect::SQLite)
        return QStringLiteral("WITH RECURSIVE b(v) AS (SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = '%1'), 0), "
                              "COALESCE((SELECT MAX(%2) FROM %1), 0))), "
                              "k(i) AS (SELECT v + 1 FROM b UNION ALL SELECT i + 1 FROM k, b WHERE i < v + ?) SELECT i FROM k")
            .arg(table, keyColumn);
    return QString();
}

QString SqlDialect::tableExistsQuery() const
{
    // Views count as tables here. Lower-casing both sides makes the name match regardless of case,
    // which matters because PostgreSQL folds unquoted names to lower case.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                              "AND lower(table_name) = lower(?)");
    if (m_engine == Dialect::SQLite)
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                              "AND lower(name) = lower(?)");
    return QString();
}

QString SqlDialect::tableNamesQuery() const
{
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()");
    if (m_engine == Dialect::SQLite)
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
    return QString();
}

QString SqlDialect::columnTypesQuery() const
{
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("SELECT column_name, character_maximum_length FROM information_schema.columns "
                              "WHERE table_schema = current_schema() AND lower(table_name) = lower(?)");
    return QStringLiteral("SELECT name, type FROM pragma_table_info(?)");
}

QString SqlDialect::orderNullsFirst(const QString &dateColumn, const QString &tieBreaker) const
{
    // SQLite sorts NULL first by itself; PostgreSQL puts NULL last unless told.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("%1 NULLS FIRST, %2").arg(dateColumn, tieBreaker);
    return QStringLiteral("%1, %2").arg(dateColumn, tieBreaker);
}

QString SqlDialect::isNumericText(const QString &column) const
{
    // The SQLite rule traced: " -12.5 " trims to "-12.5", and LTRIM of the signs gives "12.5".
    // That is not empty, has only digits and points, has a digit, has one point, and lost one sign
    // character, so it is numeric. For "+-3", two sign characters are stripped, so it is not.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("%1 ~ '^[[:space:]]*[-+]{0,1}([0-9]+([.][0-9]*){0,1}|[.][0-9]+)[[:space:]]*$'").arg(column);
    // The same rule without regular expressions: an optional sign, digits with at most one point,
    // at least one digit. CAST alone would count "12元" as 12 and "1,000" as 1.
    return QStringLiteral("(LTRIM(TRIM(%1), '+-') <> '' "
                          "AND LTRIM(TRIM(%1), '+-') NOT GLOB '*[^0-9.]*' "
                          "AND LTRIM(TRIM(%1), '+-') GLOB '*[0-9]*' "
                          "AND LTRIM(TRIM(%1), '+-') NOT GLOB '*.*.*' "
                          "AND LENGTH(TRIM(%1)) - LENGTH(LTRIM(TRIM(%1), '+-')) <= 1)")
        .arg(column);
}

QString SqlDialect::numericTextValue(const QString &column) const
{
    // PostgreSQL gives an exact numeric; SQLite gives a floating REAL. Both trim first so they
    // accept what isNumericText accepted.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("CAST(TRIM(%1) AS numeric)").arg(column);
    return QStringLiteral("CAST(TRIM(%1) AS REAL)").arg(column);
}

QString SqlDialect::like(const QString &column) const
{
    // In the SQL the escape character is a single backslash, so the bound pattern must escape %
    // and _ with a backslash to match them literally.
    if (m_engine == Dialect::PostgreSQL)
        return column + QStringLiteral(" ILIKE ? ESCAPE '\\'");
    return column + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

QString SqlDialect::yearOf(const QString &column) const
{
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS integer)").arg(column);
    return QStringLiteral("CAST(substr(%1,1,4) AS integer)").arg(column);
}

QString SqlDialect::monthOf(const QString &column) const
{
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS integer)").arg(column);
    return QStringLiteral("CAST(substr(%1,6,2) AS integer)").arg(column);
}

QString SqlDialect::monthKey(const QString &dateColumn) const
{
    // Rows without a date map to '' instead of NULL, so they still form one group. to_char
    // 'YYYY-MM' produces the same seven characters as substr 1..7 of SQLite's date text.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("COALESCE(to_char(%1, 'YYYY-MM'), '')").arg(dateColumn);
    return QStringLiteral("COALESCE(substr(%1, 1, 7), '')").arg(dateColumn);
}

QStringList SqlDialect::balanceMonthSumTriggers() const
{
    // The sign rule of the running balances: Type 1 adds, every other Type subtracts, NULL is 0.
    const auto row = [this](const QString &r, bool negate) {
        // Each row becomes (AccountID or -1, month key, signed amount). Example: inserting a Type
        // 1 row of 50 adds 50 to its month. Updating that row to Type 2 subtracts the old +50 and
        // adds the new -50, a net change of -100.
        return QStringLiteral("(COALESCE(%1.AccountID, -1), %2, %3(CASE WHEN %1.Type = 1 THEN COALESCE(%1.Money, 0) "
                              "ELSE -COALESCE(%1.Money, 0) END))")
            .arg(r, monthKey(r + QStringLiteral(".BalanceDate")), negate ? QStringLiteral("-") : QString());
    };
    const QString insert = QStringLiteral("INSERT INTO BalanceMonthSum (AccountID, Month, Total) VALUES ");
    switch (m_engine) {
    case Dialect::SQLite: {
        // The upsert relies on a unique key on (AccountID, Month). In SQLite's DO UPDATE, the bare
        // Total is the stored row and excluded.Total is the new amount.
        const QString add = QStringLiteral(" ON CONFLICT (AccountID, Month) DO UPDATE SET Total = Total + excluded.Total;");
        return {QStringLiteral("CREATE TRIGGER TR_BalanceMonthSum_Insert AFTER INSERT ON Balance BEGIN ") + insert
                    + row(QStringLiteral("NEW"), false) + add + QStringLiteral(" END"),
                QStringLiteral("CREATE TRIGGER TR_BalanceMonthSum_Delete AFTER DELETE ON Balance BEGIN ") + insert
                    + row(QStringLiteral("OLD"), true) + add + QStringLiteral(" END"),
                QStringLiteral("CREATE TRIGGER TR_BalanceMonthSum_Update AFTER UPDATE OF AccountID, BalanceDate, Type, Money "
                               "ON Balance BEGIN ")
                    + insert + row(QStringLiteral("OLD"), true) + add + QLatin1Char(' ') + insert + row(QStringLiteral("NEW"), false)
                    + add + QStringLiteral(" END")};
    }
    case Dialect::PostgreSQL: {
        // PostgreSQL names the target table for Total, because EXCLUDED also has a Total column.
        const QString add = QStringLiteral(" ON CONFLICT (AccountID, Month) DO UPDATE SET Total = BalanceMonthSum.Total + EXCLUDED.Total;");
        // The one function serves all three operations through TG_OP: an update subtracts the old
        // row and adds the new one. RETURN NULL is ignored for an AFTER row trigger.
        return {QStringLiteral("CREATE OR REPLACE FUNCTION balance_month_sum() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF TG_OP <> 'INSERT' THEN ")
                    + insert + row(QStringLiteral("OLD"), true) + add + QStringLiteral(" END IF; IF TG_OP <> 'DELETE' THEN ") + insert
                    + row(QStringLiteral("NEW"), false) + add + QStringLiteral(" END IF; RETURN NULL; END $$"),
                QStringLiteral("CREATE TRIGGER TR_BalanceMonthSum AFTER INSERT OR DELETE OR UPDATE OF AccountID, BalanceDate, "
                               "Type, Money ON Balance FOR EACH ROW EXECUTE FUNCTION balance_month_sum()")};
    }
    case Dialect::SqlServer:
        break;
    }
    return {};
}

QString SqlDialect::moneyParameter() const
{
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("CAST(? AS numeric(19,4))");
    return QStringLiteral("CAST(? AS INTEGER)");
}

QVariant SqlDialect::moneyToDb(Money m) const
{
    // Integer storage binds the raw integer; otherwise the exact decimal text is bound and the
    // numeric column converts it.
    if (moneyIsInteger())
        return QVariant(qlonglong(m.raw()));
    return QVariant(m.toDecimalString());
}

QVariant SqlDialect::moneyNull() const
{
    // A typed null, so the driver binds NULL with the same type as moneyToDb's values.
    return moneyIsInteger() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<Money> SqlDialect::moneyFromDb(const QVariant &v) const
{
    return Money::fromStored(v, moneyStorage());
}

QString SqlDialect::dateTimeColumnType() const
{
    // varchar(19) holds exactly "YYYY-MM-DD HH:MM:SS". timestamp(0) keeps no fractions, like
    // LOCALTIMESTAMP(0) in currentDateTime.
    return m_engine == Dialect::PostgreSQL ? QStringLiteral("timestamp(0)") : QStringLiteral("varchar(19)");
}

QString SqlDialect::currentDateTime() const
{
    switch (m_engine) {
    case Dialect::SQLite:
        return QStringLiteral("datetime('now', 'localtime')");
    case Dialect::PostgreSQL:
        return QStringLiteral("LOCALTIMESTAMP(0)");
    case Dialect::SqlServer:
        break;
    }
    return QStringLiteral("GETDATE()");
}

QString SqlDialect::notifyChannelQuery() const
{
    // One channel per account set: several sets (schemas) may share a server database.
    return m_engine == Dialect::PostgreSQL ? QStringLiteral("SELECT 'radoda_' || current_schema()") : QString();
}

QString SqlDialect::notifyStatement() const
{
    return m_engine == Dialect::PostgreSQL ? QStringLiteral("SELECT pg_notify(?, ?)") : QString();
}

QString SqlDialect::dataVersionQuery() const
{
    // The value changes when another connection commits to the file, so comparing successive reads
    // shows outside changes.
    return m_engine == Dialect::SQLite ? QStringLiteral("PRAGMA data_version") : QString();
}

QString SqlDialect::tableListQuery() const
{
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                              "AND table_type = 'BASE TABLE' ORDER BY table_name");
    // Base tables only, unlike tableNamesQuery. The escaped underscore makes 'sqlite_' match
    // literally, which leaves out SQLite's own tables.
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                          "ORDER BY name");
}

QString SqlDialect::columnKindsQuery() const
{
    // The third column flags the key the engine fills itself. On SQLite that is an INTEGER PRIMARY
    // KEY column, which aliases the row id.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("SELECT column_name, data_type, CASE WHEN is_identity = 'YES' THEN 1 ELSE 0 END "
                              "FROM information_schema.columns WHERE table_schema = current_schema() "
                              "AND lower(table_name) = lower(?) ORDER BY ordinal_position");
    // An INTEGER PRIMARY KEY is the row key the engine fills.
    return QStringLiteral("SELECT name, type, CASE WHEN pk = 1 AND upper(type) = 'INTEGER' THEN 1 ELSE 0 END "
                          "FROM pragma_table_info(?) ORDER BY cid");
}

QString SqlDialect::readSnapshotStatement() const
{
    // REPEATABLE READ gives PostgreSQL one snapshot for the whole transaction, from its first
    // statement on.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // WAL: a deferred transaction reads one state from its first read on, writers go on.
    return QStringLiteral("BEGIN");
}

QString SqlDialect::declareCursor(const QString &cursor, const QString &select) const
{
    // PostgreSQL accepts DECLARE only inside a transaction block, so it belongs after a BEGIN such
    // as readSnapshotStatement's.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(cursor, select);
    return QString();
}

QString SqlDialect::fetchCursor(const QString &cursor, int rows) const
{
    // Example: rows 500 with cursor c gives "FETCH FORWARD 500 FROM c". Repeating the statement
    // returns the next 500 rows until fewer come back.
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(cursor);
    return QString();
}

QString SqlDialect::lastKeyQuery(const QString &table, const QString &keyColumn) const
{
    if (m_engine == Dialect::PostgreSQL)
        return QStringLiteral("SELECT last_value FROM pg_sequences WHERE format('%I.%I', schemaname, sequencename) = "
                              "pg_get_serial_sequence('%1', '%2')")
            .arg(table.toLower(), keyColumn.toLower());
    return QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(table);
}

QStringList SqlDialect::keyFloorStatements(const QString &table, const QString &keyColumn) const
{
    if (m_engine == Dialect::PostgreSQL)
        return {QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), GREATEST(v, 1), v > 0) "
                               "FROM (SELECT CAST(? AS bigint) AS v) s")
                    .arg(table.toLower(), keyColumn.toLower())};
    // The UPDATE only raises an existing entry, and the INSERT adds one when the table has none
    // yet. Both statements bind the same value as their one parameter.
    return {QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = '%1'").arg(table),
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT '%1', ? "
                           "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = '%1')").arg(table)};
}

QStringList SqlDialect::bulkLoadStatements() const
{
    if (m_engine == Dialect::SQLite)
        return {QStringLiteral("PRAGMA journal_mode=MEMORY"), QStringLiteral("PRAGMA synchronous=OFF"),
                QStringLiteral("PRAGMA cache_size=-65536"), // KiB
                QStringLiteral("PRAGMA threads=2")}; // index builds sort on a second core
    return {};
}
