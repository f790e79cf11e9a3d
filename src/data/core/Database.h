#pragma once
// One database connection of an account set: SQLite (embedded) or PostgreSQL (shared).
// Statements take bound parameters only; no value is ever pasted into SQL text.

#include "Money.h"
#include "PreparedLoop.h"
#include "SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A failed statement. what() carries the driver's message.
class WriteQueue;

class DbError : public std::runtime_error {
public:
    DbError(const QString &message, const QString &sql = QString());
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // "Driver=QSQLITE;Database=<file>" or
    // "Driver=QPSQL;Host=..;Port=..;Database=..;User=..;Password=..". Keys are case-insensitive.
    static QMap<QString, QString> parseConnectionString(const QString &connStr);

    // Opens the connection; false with the driver's message in *error when that fails.
    bool open(const QString &connStr, QString *error = nullptr);
    void close();
    bool isOpen() const;
    Dialect dialect() const { return m_sql->engine(); }
    // The engine's SQL pieces and capabilities.
    const SqlDialect &sql() const { return *m_sql; }
    QString connectionString() const { return m_connStr; }
    QSqlDatabase handle() const;

    // Runs one statement with bound values ('?' placeholders). Throws DbError on failure. NUL
    // characters are removed from bound texts (a server driver would cut the text there).
    QSqlQuery exec(const QString &sql, const QVariantList &params = {}) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Number of rows changed by the statement.
    int execAffected(const QString &sql, const QVariantList &params = {}) const;
    // Runs the statement and calls `row` for each result row; the statement must not run again
    // inside `row`. Throws DbError.
    void forEachRow(const QString &sql, const QVariantList &params, const std::function<void(const QSqlQuery &)> &row) const;
    // scalar, execAffected, forEachRow and insert prepare a statement with bound values once per
    // connection and run it again from there (a server then gets one round trip per run instead of
    // preparing, running and freeing it each time). At most this many are kept.
    static constexpr int MaxPreparedStatements = 200;
    // Runs an INSERT and returns the new identity key of keyColumn.
    qint64 insert(const QString &sql, const QVariantList &params, const QString &keyColumn) const;
    // "?,?,?": n placeholders for an IN list or a row of values.
    static QString placeholders(qsizetype n);
    // Inserts many rows: `head` is "INSERT INTO T (columns) VALUES ", `row` one row's values
    // ("(?,?,?)", constant text of the caller), and each of `rows` binds that row's '?' in order.
    // On a server as many rows go in one statement as its bound values allow; SQLite runs the one
    // row statement prepared once. Throws DbError; then *failed (when given) holds the first and
    // last index of the rows of the failing statement.
    void insertRows(const QString &head, const QString &row, const QVector<QVariantList> &rows,
                    QPair<int, int> *failed = nullptr) const;
    // A prepared statement for a tight loop of binds and runs (SqlDialect::prepareLoop). Throws DbError.
    std::unique_ptr<PreparedLoop> prepareLoop(const QString &sql) const { return m_sql->prepareLoop(handle(), sql); }
    // Runs a script of statements separated by ';' at line ends. Throws DbError.
    void execScript(const QString &script) const;

    bool tableExists(const QString &table) const;
    QStringList columnsOf(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;
    // Declared maximum length of a text column in characters; -1 when not limited or unknown.
    // Read once per table and connection.
    int columnLength(const QString &table, const QString &column) const;
    // The message for a text too long for its column ("摘要不能超过120个字符，请修改！"), or empty
    // when it fits. Counted as stored: without NUL characters.
    QString tooLongMessage(const QString &table, const QString &column, const QString &value,
                           const QString &caption) const;
    // Throws DbError with that message when the text does not fit.
    void checkLength(const QString &table, const QString &column, const QString &value, const QString &caption) const;

    // Value conversions between the program's types and this engine's storage.
    QVariant toDb(Money m) const;
    QVariant toDb(const std::optional<Money> &m) const;
    QVariant toDb(const QDate &d) const;           // NULL for an invalid date
    QVariant toDbDateTime(const QDateTime &dt) const;
    // How this engine keeps money; every read goes through Money::fromStored with it (a grid
    // showing stored values is told the same).
    MoneyStorage moneyStorage() const { return m_sql->moneyStorage(); }
    Money money(const QVariant &v) const;          // NULL reads as 0
    std::optional<Money> moneyOrNull(const QVariant &v) const;
    static QDate date(const QVariant &v);          // invalid for NULL
    static QDateTime dateTime(const QVariant &v);
    // The client's date-time text: "yyyy-MM-dd", plus " HH:mm:ss" when the time is not midnight.
    static QString dateText(const QDate &d);
    static QString dateTimeText(const QDateTime &dt);

    // LIKE support: `likeClause("Title")` gives "Title LIKE ? ESCAPE '\'" (case-insensitive on every
    // engine); bind `containsPattern(text)` or `prefixPattern(text)` to it.
    QString likeClause(const QString &column) const;
    static QString likeEscape(const QString &text);
    static QString containsPattern(const QString &text) { return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%'); }
    static QString prefixPattern(const QString &text) { return likeEscape(text) + QLatin1Char('%'); }

    // Engine-specific expressions over a date column.
    QString yearExpr(const QString &column) const;
    QString monthExpr(const QString &column) const;

    // RAII write transaction. The outermost one waits (at most SqlDialect::WriteWaitMs) until no
    // other connection writes to the account set and holds that until it ends, so that write
    // commands run one after the other on every engine; past the wait it throws DbError with
    // SqlDialect::LockTimeoutMessage. Nested transactions join the outermost one; the outermost
    // commits. A transaction destroyed without commit() rolls back (an inner one marks the whole
    // as failed).
    class Transaction {
    public:
        explicit Transaction(const Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        const Database &m_db;
        bool m_done = false;
    };

    bool inTransaction() const { return m_txDepth > 0; }
    // Where the last outermost write transaction of this connection spent its time (microseconds):
    // waiting in line behind other writers, waiting for the engine's lock, holding it until the
    // commit began, and the commit itself; and the statements it sent.
    struct WriteTimes {
        qint64 queueUs = 0, lockUs = 0, heldUs = 0, commitUs = 0;
        int statements = 0;
    };
    WriteTimes lastWrite() const { return m_lastWrite; }
    // Called while a write waits for other workstations' writes: with true when the wait has lasted
    // WriteQueue::NoticeAfterMs (and again every few milliseconds while it goes on; a window shows
    // WaitingMessage and keeps painting), with false when it ends. One for the program.
    static void setWriteWaitNotice(std::function<void(bool waiting)> notice);
    static inline const QString WaitingMessage = QStringLiteral("正在等待其他工作站保存…");
    // How long a write transaction waits for another connection's write (milliseconds).
    void setWriteWait(int ms);
    int writeWait() const { return m_writeWaitMs; }
    // Runs `committed` after the outermost transaction committed, or at once when none is open;
    // runs `rolledBack` (when given) instead when it rolls back. Change notices go through here so
    // that nobody hears of rows that were never stored.
    void afterCommit(std::function<void()> committed, std::function<void()> rolledBack = {}) const;

    // Notices to the other workstations. A write names the table and the key it changed; the
    // outermost transaction sends one notice per table as it commits ("Table:key,key", or
    // "Table:*" past MaxNoticeKeys keys), nothing when it rolls back. Outside a transaction the
    // notice goes at once. Without a notice channel (SQLite) nothing is sent: the other
    // connections see the commit in the data version.
    void noteChange(const QString &table, const QString &key) const;
    QString noticeChannel() const { return m_channel; }
    static constexpr int MaxNoticeKeys = 20;
    // "Table:keys" into the table and its keys (empty keys: many or unknown).
    static QPair<QString, QStringList> parseNotice(const QString &payload);

private:
    void runOutcome(bool committed) const;
    void sendNotices() const;
    [[noreturn]] void throwError(const QSqlQuery &q, const QString &sql) const;
    // Runs a statement with bound values through the kept prepared statements (exec() without
    // values); the result is read before anything else runs on the connection.
    std::shared_ptr<QSqlQuery> run(const QString &sql, const QVariantList &params) const;

    QString m_name;
    QString m_connStr;
    const SqlDialect *m_sql = &SqlDialect::of(Dialect::SQLite);
    int m_writeWaitMs = SqlDialect::WriteWaitMs;
    mutable int m_txDepth = 0;
    mutable WriteTimes m_lastWrite;
    mutable QElapsedTimer m_txClock; // started when the lock was taken
    mutable int m_statements = 0;   // statements sent on this connection
    mutable bool m_txFailed = false;
    struct Outcome {
        std::function<void()> committed, rolledBack;
    };
    mutable std::vector<Outcome> m_outcomes;
    QString m_channel;
    std::unique_ptr<WriteQueue> m_queue; // SQLite: writers in arrival order
    mutable int m_walPages = 0;          // SQLite: the write-ahead log's length after the last commit (SqliteWal)
    struct Changed {
        QStringList keys;
        bool many = false;
    };
    mutable QMap<QString, Changed> m_changed; // table -> keys changed in the open transaction
    mutable QMap<QString, QMap<QString, int>> m_lengths;
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared; // statement text -> prepared statement // table (lower case) -> column (lower case) -> length
};
