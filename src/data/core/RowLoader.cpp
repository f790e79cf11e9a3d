/*
 * Writes the rows of one table as fast as the connection allows, and reads rows back on SQLite's
 * own library. RowLoader picks one of three sinks at construction: a PostgreSQL COPY through the
 * libpq functions of the already loaded driver, multi-row prepared INSERTs on the sqlite3 handle,
 * or batches handed to Database::insertRows. Callers then add cells in column order, close each
 * row with endRow and call finish once. MemoryLimit caps SQLite's heap while it lives, and
 * suspendStatements and resumeStatements drop and recreate the triggers and non-unique indexes
 * around a load.
 */
#include "RowLoader.h"

#include "Database.h"
#include "DriverMessages.h"
#include "Schema.h"
#include "SchemaDef.h"
#include "SqliteHandle.h"
#include "StatMonthSums.h"

#include <QSqlDriver>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

#include <dlfcn.h>

#include <cstring>

namespace {

// A buffer is sent once it reaches this size at the end of a row, so a chunk holds whole rows and
// may go somewhat over it.
constexpr qsizetype CopyChunk = 1 << 20; // bytes sent to the server at a time
// A BatchSink writes at exactly this many rows; finish sends the rest.
constexpr int BatchRows = 4000;          // rows per call of Database::insertRows

// The part of libpq a COPY needs, looked up in the library Qt's PostgreSQL driver loaded.
struct PgCopyApi {
    using Exec = void *(*)(void *conn, const char *query);
    using ResultStatus = int (*)(const void *res);
    using Clear = void (*)(void *res);
    using PutCopyData = int (*)(void *conn, const char *buffer, int nbytes);
    using PutCopyEnd = int (*)(void *conn, const char *errormsg);
    using GetResult = void *(*)(void *conn);
    using ErrorMessage = char *(*)(const void *conn);
    using ResultErrorField = char *(*)(const void *res, int fieldcode);
    static constexpr int CommandOk = 1;   // PGRES_COMMAND_OK
    static constexpr int CopyIn = 4;      // PGRES_COPY_IN
    static constexpr int SqlState = 'C';  // PG_DIAG_SQLSTATE
    static constexpr int Primary = 'M';   // PG_DIAG_MESSAGE_PRIMARY
    Exec exec = nullptr;
    ResultStatus resultStatus = nullptr;
    Clear clear = nullptr;
    PutCopyData putCopyData = nullptr;
    PutCopyEnd putCopyEnd = nullptr;
    GetResult getResult = nullptr;
    ErrorMessage errorMessage = nullptr;
    ResultErrorField errorField = nullptr;

    static const PgCopyApi &get()
    {
        static const PgCopyApi api = [] {
            PgCopyApi a;
            // RTLD_NOLOAD only finds a libpq already in the process; nothing is loaded here, and
            // without it every pointer stays null.
            void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
            if (!lib)
                return a;
            a.exec = reinterpret_cast<Exec>(dlsym(lib, "PQexec"));
            a.resultStatus = reinterpret_cast<ResultStatus>(dlsym(lib, "PQresultStatus"));
            a.clear = reinterpret_cast<Clear>(dlsym(lib, "PQclear"));
            a.putCopyData = reinterpret_cast<PutCopyData>(dlsym(lib, "PQputCopyData"));
            a.putCopyEnd = reinterpret_cast<PutCopyEnd>(dlsym(lib, "PQputCopyEnd"));
            a.getResult = reinterpret_cast<GetResult>(dlsym(lib, "PQgetResult"));
            a.errorMessage = reinterpret_cast<ErrorMessage>(dlsym(lib, "PQerrorMessage"));
            a.errorField = reinterpret_cast<ResultErrorField>(dlsym(lib, "PQresultErrorField"));
            // One missing symbol resets them all to null, so a caller need test exec alone, as
            // pgConnection does.
            if (!a.exec || !a.resultStatus || !a.clear || !a.putCopyData || !a.putCopyEnd || !a.getResult || !a.errorMessage
                || !a.errorField)
                a = PgCopyApi();
            return a;
        }();
        return api;
    }
};

// The connection's PGconn, when the driver is Qt's PostgreSQL driver on the libpq found.
void *pgConnection(const Database &db)
{
    if (db.dialect() != Dialect::PostgreSQL || !PgCopyApi::get().exec || !db.handle().driver())
        return nullptr;
    const QVariant h = db.handle().driver()->handle();
    // The driver's handle is a QVariant holding a pointer typed by name; either spelling of the
    // libpq connection type is accepted, and any other type means no COPY.
    if (!h.isValid() || !h.data() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    // h.data() points at the stored pointer, so one dereference yields the connection itself.
    return *static_cast<void *const *>(h.data());
}

} // namespace

// Receives the cells of a row in column order; endRow closes the row and finish writes whatever is
// still held.
class RowLoader::Sink {
public:
    virtual ~Sink() = default;
    virtual void null() = 0;
    virtual void integer(qint64 v) = 0;
    virtual void real(double v) = 0;
    virtual void money(Money m) = 0;
    virtual void text(QByteArrayView utf8) = 0;
    virtual void bytes(const QByteArray &b) = 0;
    virtual void endRow() = 0;
    virtual void finish() = 0;
};

namespace {

// COPY FROM STDIN in its text format: cells separated by tabs, \N for NULL, backslash escapes.
class CopySink final : public RowLoader::Sink {
public:
    CopySink(void *conn, const QString &table, const QStringList &columns) : m_api(PgCopyApi::get()), m_conn(conn)
    {
        // FREEZE writes the rows as already frozen; PostgreSQL accepts it only when the table was
        // created or truncated in the same transaction.
        const QByteArray sql =
            QStringLiteral("COPY %1 (%2) FROM STDIN WITH (FREEZE)").arg(table, columns.join(QLatin1Char(','))).toUtf8();
        void *res = m_api.exec(m_conn, sql.constData());
        const bool ok = m_api.resultStatus(res) == PgCopyApi::CopyIn;
        // A status other than COPY IN throws before m_open is set, so the destructor leaves the
        // connection alone.
        if (!ok)
            fail(res, sql);
        m_api.clear(res);
        m_open = true;
        // Room for a full chunk plus the row that pushes it over, so a typical send needs no
        // reallocation.
        m_buffer.reserve(CopyChunk + 65536);
    }
    ~CopySink() override
    {
        // After finish, or a start that threw, nothing is open; otherwise an exception abandoned
        // the copy, and it must be ended before the connection can run anything else.
        if (!m_open)
            return;
        // Ends the copy as failed, so that the connection takes the rollback.
        m_api.putCopyEnd(m_conn, "stopped");
        while (void *res = m_api.getResult(m_conn))
            m_api.clear(res);
    }

    void null() override { cell("\\N"); }
    void integer(qint64 v) override { separate(); m_buffer += QByteArray::number(v); }
    void real(double v) override { separate(); m_buffer += QByteArray::number(v, 'g', 17); }
    void money(Money m) override
    {
        separate();
        qint64 raw = m.raw();
        // raw holds ten-thousandths; the sign is written first and the magnitude comes from
        // unsigned negation, so the smallest qint64 does not overflow. Example: raw -12345 gives a
        // of 12345, written as "-", "1" and ".2345", that is -1.2345.
        if (raw < 0)
            m_buffer += '-';
        const quint64 a = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
        m_buffer += QByteArray::number(a / 10000);
        char frac[6] = {'.', char('0' + a / 1000 % 10), char('0' + a / 100 % 10), char('0' + a / 10 % 10), char('0' + a % 10), 0};
        m_buffer += frac;
    }
    void text(QByteArrayView utf8) override
    {
        separate();
        // The escapes written here cover the cell separator, the row ends and the backslash
        // itself; every other byte, multi-byte UTF-8 included, passes as it is.
        for (const char c : utf8) {
            switch (c) {
            case '\\': m_buffer += "\\\\"; break;
            case '\t': m_buffer += "\\t"; break;
            case '\n': m_buffer += "\\n"; break;
            case '\r': m_buffer += "\\r"; break;
            default: m_buffer += c;
            }
        }
    }
    // A bytea cell in hex form: the doubled backslash comes out of COPY's own unescaping as the
    // single one before x.
    void bytes(const QByteArray &b) override { cell("\\\\x" + b.toHex()); }
    void endRow() override
    {
        m_buffer += '\n';
        m_first = true;
        // The check comes after the row end, so each chunk sent holds whole rows.
        if (m_buffer.size() >= CopyChunk)
            send();
    }
    void finish() override
    {
        send();
        // Cleared before putCopyEnd, so a failure from here on does not make the destructor end
        // the copy a second time.
        m_open = false;
        if (m_api.putCopyEnd(m_conn, nullptr) != 1)
            throw DbError(QStringLiteral("数据库返回：") + QString::fromUtf8(m_api.errorMessage(m_conn)).trimmed());
        void *failed = nullptr;
        // Every result is drained so the connection is free again; the first one that is not
        // COMMAND OK is kept for the error and the rest are cleared.
        while (void *res = m_api.getResult(m_conn)) {
            if (!failed && m_api.resultStatus(res) != PgCopyApi::CommandOk)
                failed = res;
            else
                m_api.clear(res);
        }
        if (failed)
            fail(failed, QByteArray("COPY"));
    }

private:
    void separate()
    {
        if (!m_first)
            m_buffer += '\t';
        m_first = false;
    }
    void cell(const QByteArray &text)
    {
        separate();
        m_buffer += text;
    }
    void send()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_api.putCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1)
            throw DbError(QStringLiteral("数据库返回：") + QString::fromUtf8(m_api.errorMessage(m_conn)).trimmed());
        m_buffer.clear();
    }
    [[noreturn]] void fail(void *res, const QByteArray &sql)
    {
        // The SQLSTATE goes into the QSqlError so DriverMessages can word it; without a result,
        // the connection's last message is used.
        const char *state = res ? m_api.errorField(res, PgCopyApi::SqlState) : nullptr;
        const char *primary = res ? m_api.errorField(res, PgCopyApi::Primary) : nullptr;
        const QSqlError error(QString(), QString::fromUtf8(primary ? primary : m_api.errorMessage(m_conn)).trimmed(),
                              QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
        if (res)
            m_api.clear(res);
        throw DbError(DriverMessages::forUser(error), QString::fromUtf8(sql));
    }

    const PgCopyApi &m_api;
    void *m_conn;
    QByteArray m_buffer;
    bool m_first = true;
    bool m_open = false;
};

#ifdef RADODA_SQLITE_API
// Prepared INSERTs of many rows each (fewer statements to run, and an AUTOINCREMENT table's
// sequence kept once per statement instead of once per row), bound and run again on SQLite's own
// library. With the number of rows known, the last statement takes the rows left; past it (or not
// knowing it) a row goes alone.
class SqliteSink final : public RowLoader::Sink {
public:
    SqliteSink(sqlite3 *handle, const QString &head, const QString &row, int columns, qint64 rows)
        : m_handle(handle), m_head(head), m_row(row), m_left(rows)
    {
        // Passing -1 reads the limit without changing it. Example: 999 variables and 10 columns
        // give 99 rows per statement; with 2 columns, 499 is capped at MaxRowsPerStatement.
        const int vars = sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        m_perStatement = qBound(1, vars / qMax(1, columns), MaxRowsPerStatement);
    }
    ~SqliteSink() override
    {
        for (sqlite3_stmt *s : std::as_const(m_statements))
            sqlite3_finalize(s);
    }
    void null() override
    {
        sqlite3_stmt *s = current();
        check(sqlite3_bind_null(s, ++m_var));
    }
    void integer(qint64 v) override
    {
        sqlite3_stmt *s = current();
        check(sqlite3_bind_int64(s, ++m_var, v));
    }
    void real(double v) override
    {
        sqlite3_stmt *s = current();
        check(sqlite3_bind_double(s, ++m_var, v));
    }
    void money(Money m) override { integer(m.raw()); } // SQLite keeps ten-thousandths
    void text(QByteArrayView utf8) override
    {
        sqlite3_stmt *s = current();
        // An empty view may have a null data pointer, which SQLite would bind as NULL, so "" keeps
        // it an empty text; SQLITE_TRANSIENT makes SQLite copy the bytes, because the view does
        // not outlive the call.
        check(sqlite3_bind_text(s, ++m_var, utf8.isEmpty() ? "" : utf8.data(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    void bytes(const QByteArray &b) override
    {
        sqlite3_stmt *s = current(); // before the position: a new statement starts it again
        check(sqlite3_bind_blob(s, ++m_var, b.isEmpty() ? "" : b.constData(), int(b.size()), SQLITE_TRANSIENT));
    }
    void endRow() override
    {
        current(); // a table without columns still has rows
        --m_left;
        // Rows are only bound until the statement is full; it runs once it holds m_rowsInStatement
        // rows.
        if (++m_bound < m_rowsInStatement)
            return;
        const int rc = sqlite3_step(m_current);
        // The reset right after the step lets the same cached statement be bound again; the next
        // rows overwrite the old bindings.
        sqlite3_reset(m_current);
        m_current = nullptr;
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_handle)), m_head);
    }
    void finish() override
    {
        if (m_current) // fewer rows came than were announced
            throw DbError(QStringLiteral("数据行数与预期不符，未能写完：") + m_head);
    }

private:
    static constexpr int MaxRowsPerStatement = 256;

    // The statement the next cell goes into; a new one after the last ran.
    sqlite3_stmt *current()
    {
        if (m_current)
            return m_current;
        // Example: 1000 rows announced at 256 per statement give three statements of 256 and then
        // one of 232; once m_left is zero or below, each row goes alone.
        const int rows = m_left >= m_perStatement ? m_perStatement : int(qMax<qint64>(m_left, 1));
        // Statements are cached by their row count, so each shape is prepared once and reused.
        sqlite3_stmt *&s = m_statements[rows];
        if (!s) {
            QString sql = m_head + m_row;
            for (int i = 1; i < rows; ++i)
                sql += QLatin1Char(',') + m_row;
            s = sqlitePrepare(m_handle, sql);
        }
        m_current = s;
        m_rowsInStatement = rows;
        m_bound = 0;
        m_var = 0;
        return s;
    }
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errstr(rc)), m_head);
    }
    sqlite3 *m_handle;
    QString m_head, m_row;
    qint64 m_left;            // rows still to come; negative: more than announced, or not known
    int m_perStatement = 1;
    QHash<int, sqlite3_stmt *> m_statements; // by rows per statement
    sqlite3_stmt *m_current = nullptr;
    int m_rowsInStatement = 0, m_bound = 0, m_var = 0;
};

class SqliteReader final : public RowReader {
public:
    SqliteReader(sqlite3 *handle, const QString &sql) : m_sql(sql), m_stmt(sqlitePrepare(handle, sql)) {}
    ~SqliteReader() override { sqlite3_finalize(m_stmt); }
    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))), m_sql);
        return false;
    }
    Cell cell(int col) const override
    {
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_NULL: return Cell::Null;
        case SQLITE_INTEGER: return Cell::Integer;
        case SQLITE_FLOAT: return Cell::Real;
        case SQLITE_BLOB: return Cell::Bytes;
        default: return Cell::Text;
        }
    }
    qint64 integer(int col) const override { return sqlite3_column_int64(m_stmt, col); }
    double real(int col) const override { return sqlite3_column_double(m_stmt, col); }
    QByteArray bytes(int col) const override
    {
        // The pointer first, then the size: it stays valid until the next step.
        const char *data = sqlite3_column_type(m_stmt, col) == SQLITE_BLOB
            ? static_cast<const char *>(sqlite3_column_blob(m_stmt, col))
            : reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        // fromRawData copies nothing: the array refers to SQLite's buffer and must be used or
        // copied before the next step.
        return QByteArray::fromRawData(data, sqlite3_column_bytes(m_stmt, col));
    }

private:
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
};
#endif

// Rows gathered and written many at a time through Database::insertRows.
class BatchSink final : public RowLoader::Sink {
public:
    BatchSink(const Database &db, const QString &head, const QString &row) : m_db(db), m_head(head), m_row(row)
    {
        m_rows.reserve(BatchRows);
    }
    void null() override { m_values.append(QVariant()); }
    void integer(qint64 v) override { m_values.append(QVariant(qlonglong(v))); }
    void real(double v) override { m_values.append(QVariant(v)); }
    // Money goes in as Database::toDb gives it for this engine, not as the raw integer SqliteSink
    // binds.
    void money(Money m) override { m_values.append(m_db.toDb(m)); }
    void text(QByteArrayView utf8) override { m_values.append(QString::fromUtf8(utf8)); }
    void bytes(const QByteArray &b) override { m_values.append(QVariant(b)); }
    void endRow() override
    {
        m_rows.append(m_values);
        m_values.clear();
        // A full batch is written at once through finish, which also empties it; a partly filled
        // last batch waits for the caller's finish.
        if (m_rows.size() == BatchRows)
            finish();
    }
    void finish() override
    {
        if (!m_rows.isEmpty())
            m_db.insertRows(m_head, m_row, m_rows);
        m_rows.clear();
    }

private:
    const Database &m_db;
    QString m_head, m_row;
    QVariantList m_values;
    QVector<QVariantList> m_rows;
};

} // namespace

RowLoader::RowLoader(const Database &db, const QString &table, const QStringList &columns, qint64 rows)
{
    // COPY is tried first, and only on PostgreSQL with libpq's functions found; the table and
    // column names go into the COPY text as given.
    if (void *conn = pgConnection(db)) {
        m_sink = std::make_unique<CopySink>(conn, table, columns);
        return;
    }
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')));
    // Each row is a parenthesized list with one placeholder per column, which the sinks repeat
    // after head.
    const QString row = QLatin1Char('(') + Database::placeholders(columns.size()) + QLatin1Char(')');
#ifdef RADODA_SQLITE_API
    if (db.sql().hasNativeLoop()) {
        if (sqlite3 *h = sqliteHandle(db.handle())) {
            m_sink = std::make_unique<SqliteSink>(h, head, row, int(columns.size()), rows);
            return;
        }
    }
#endif
    m_sink = std::make_unique<BatchSink>(db, head, row);
}

RowLoader::~RowLoader() = default;

void RowLoader::addNull()
{
    m_sink->null();
}

void RowLoader::addInteger(qint64 v)
{
    m_sink->integer(v);
}

void RowLoader::addReal(double v)
{
    m_sink->real(v);
}

void RowLoader::addMoney(Money m)
{
    m_sink->money(m);
}

void RowLoader::addText(QByteArrayView utf8)
{
    // Valid UTF-8 without NUL bytes goes through untouched. Anything else is decoded, with invalid
    // sequences becoming replacement characters, stripped of NULs and encoded again, so a sink
    // only sees valid UTF-8.
    if (utf8.isEmpty() || (std::memchr(utf8.data(), 0, size_t(utf8.size())) == nullptr && utf8.isValidUtf8())) {
        m_sink->text(utf8);
        return;
    }
    m_sink->text(QString::fromUtf8(utf8).remove(QChar(0)).toUtf8());
}

void RowLoader::addBytes(const QByteArray &bytes)
{
    m_sink->bytes(bytes);
}

void RowLoader::endRow()
{
    m_sink->endRow();
}

void RowLoader::finish()
{
    m_sink->finish();
}

std::unique_ptr<RowReader> RowReader::open(const Database &db, const QString &select)
{
#ifdef RADODA_SQLITE_API
    if (db.sql().hasNativeLoop()) {
        if (sqlite3 *h = sqliteHandle(db.handle()))
            return std::make_unique<SqliteReader>(h, select);
    }
#endif
    Q_UNUSED(db);
    Q_UNUSED(select);
    // Null when the connection does not run on SQLite's own library; no Qt SQL reader is offered
    // here.
    return nullptr;
}

namespace {
constexpr qint64 SoftHeapLimit = 16 << 20; // bytes
} // namespace

RowLoader::MemoryLimit::MemoryLimit(const Database &db)
{
#ifdef RADODA_SQLITE_API
    if (db.sql().hasNativeLoop() && sqliteHandle(db.handle()))
        m_before = sqlite3_soft_heap_limit64(SoftHeapLimit);
#else
    Q_UNUSED(db);
#endif
}

RowLoader::MemoryLimit::~MemoryLimit()
{
#ifdef RADODA_SQLITE_API
    if (m_before >= 0)
        sqlite3_soft_heap_limit64(m_before);
#endif
}

QStringList RowLoader::suspendStatements(const Database &db)
{
    // The triggers the dialect creates, dropped by their names (a server names them per table).
    static const QRegularExpression created(QStringLiteral("CREATE TRIGGER (\\w+) .*? ON (\\w+) "));
    QStringList out;
    for (const QString &s : db.sql().balanceMonthSumTriggers() + StatMonthSums::triggers(db)) {
        const QRegularExpressionMatch m = created.match(s);
        if (m.hasMatch())
            out << (db.dialect() == Dialect::PostgreSQL ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(m.captured(1), m.captured(2))
                                                : QStringLiteral("DROP TRIGGER %1").arg(m.captured(1)));
    }
    for (const SchemaDef::Table &t : SchemaDef::tables()) {
        for (const SchemaDef::Index &i : t.indexes) {
            // Unique indexes stay, so the loaded rows are still checked against them.
            if (!i.unique)
                out << QStringLiteral("DROP INDEX %1").arg(i.name);
        }
    }
    return out;
}

QStringList RowLoader::resumeStatements(const Database &db)
{
    // The secondary indexes as the creation made them: its CREATE INDEX statements (not the unique ones,
    // which stayed).
    QStringList out;
    // A server sorts each index in memory it is allowed for maintenance (the default spills to disk).
    if (db.dialect() == Dialect::PostgreSQL)
        out << QStringLiteral("SET LOCAL maintenance_work_mem = '256MB'");
    for (const SchemaDef::Table &t : SchemaDef::tables()) {
        for (const QString &s : Schema::createTableStatements(db.sql(), t)) {
            // Only statements beginning with CREATE INDEX are kept, which leaves out the tables
            // and the unique indexes, whose statements begin differently.
            if (s.startsWith(QLatin1String("CREATE INDEX ")))
                out << s;
        }
    }
    // Triggers come back after the indexes, from the same lists suspendStatements dropped them
    // from.
    return out + db.sql().balanceMonthSumTriggers() + StatMonthSums::triggers(db);
}
