/*
 * Wraps one named Qt SQL connection whose engine-specific SQL and capabilities come from the
 * SqlDialect picked by the connection string's Driver key. Statements without values go through
 * exec as one-off queries, while statements with values go through run, which keeps prepared
 * queries keyed by their text; scalar, execAffected, forEachRow and insert choose between the two
 * paths on that basis. Transaction objects share the connection's depth counter, so only the
 * outermost one enters the write queue, begins and takes locks, and only it commits or rolls back.
 * When it ends it sends the notices gathered by noteChange and runs the callbacks queued by
 * afterCommit. Value conversions for money and dates, and column lengths cached per table,
 * complete the class.
 */
#include "Database.h"

#include "DateText.h"
#include "DriverMessages.h"
#include "FieldLimits.h"
#include "SqliteWal.h"
#include "WriteQueue.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

namespace {
// Shared by every instance: fetchAndAddOrdered returns the previous value, so each Database built
// in the process gets its own connection-name suffix, starting at 0.
QAtomicInt g_connectionCounter;
// Set once for the program by setWriteWaitNotice and called only from Transaction's constructor;
// while it is empty, waits are not reported.
std::function<void(bool)> g_writeWaitNotice;
}

DbError::DbError(const QString &message, const QString &sql)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql)
{
}

// The name stays fixed for the object's life; open adds the Qt connection under it and close
// removes it.
Database::Database()
    : m_name(QStringLiteral("radoda-%1").arg(g_connectionCounter.fetchAndAddOrdered(1)))
    , m_queue(std::make_unique<WriteQueue>())
{
}

void Database::setWriteWaitNotice(std::function<void(bool)> notice)
{
    g_writeWaitNotice = std::move(notice);
}

Database::~Database()
{
    close();
}

// Example: "Driver=QSQLITE; Database = a.db;;x" gives driver→"QSQLITE" and database→"a.db". Empty
// parts are skipped, a part without '=' or starting with '=' is dropped, and keys are trimmed and
// lower-cased while values are only trimmed. A repeated key keeps its last value.
QMap<QString, QString> Database::parseConnectionString(const QString &connStr)
{
    QMap<QString, QString> out;
    const QStringList parts = connStr.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        out.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return out;
}

bool Database::open(const QString &connStr, QString *error)
{
    // Closing first lets a second open on the same object drop the earlier connection and its
    // cached statements, lengths and pending callbacks.
    close();
    const auto kv = parseConnectionString(connStr);
    // The driver is upper-cased before the lookup, so "qsqlite" and "QSQLITE" pick the same
    // dialect; an unknown or missing driver fails before any connection is added.
    const QString driver = kv.value(QStringLiteral("driver")).toUpper();
    const SqlDialect *dialect = SqlDialect::forDriver(driver);
    if (!dialect) {
        if (error)
            *error = QStringLiteral("连接字符串无效：") + (driver.isEmpty() ? QStringLiteral("缺少 Driver") : driver);
        return false;
    }
    m_sql = dialect;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_sql->driverName(), m_name);
        m_sql->configure(db, kv);
        if (!db.open()) {
            if (error)
                *error = DriverMessages::forUser(db.lastError());
            // The local handle is emptied so that no copy of the named connection is alive when it
            // is removed on the next line.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
    }
    m_connStr = connStr;
    // Only dialects that queue writers open the write queue, which is keyed by the Database value
    // from the connection string.
    if (m_sql->queuesWriters())
        m_queue->open(kv.value(QStringLiteral("database")));
    // A failure in session setup or in reading the channel closes the connection again, so open
    // returns false with nothing left open.
    try {
        for (const QString &s : m_sql->sessionSetup())
            exec(s);
        // The server driver reports every statement freed after a failed one; keep the log readable.
        DriverMessages::quietAbortedTransactionNoise();
        if (m_sql->queuesWriters())
            SqliteWal::watch(handle(), &m_walPages);
        // m_channel is filled only by an engine with a notify-channel query; while it is empty,
        // noteChange records nothing.
        if (const QString q = m_sql->notifyChannelQuery(); !q.isEmpty())
            m_channel = scalar(q).toString();
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        close();
        return false;
    }
    return true;
}

void Database::close()
{
    // The contains check lets close run on an object that was never opened or is already closed,
    // as the destructor does.
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_prepared.clear(); // before the connection goes
    m_queue->close();
    // Resetting the depth and outcomes drops the callbacks of any transaction still open, and none
    // of them runs.
    m_txDepth = 0;
    m_txFailed = false;
    m_outcomes.clear();
    m_lengths.clear();
    m_changed.clear();
    m_channel.clear();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

namespace {
// A bound value as the database keeps it: texts without NUL characters (a server driver would cut
// the text there).
QVariant boundValue(const QVariant &p)
{
    // Only string variants are checked; a text without NUL, and every other type, is passed
    // through unchanged.
    if (p.typeId() == QMetaType::QString && p.toString().contains(QChar(0)))
        return QString(p.toString()).remove(QChar(0));
    return p;
}
} // namespace

// placeholders(3) gives "?,?,?" and placeholders(0) an empty string.
QString Database::placeholders(qsizetype n)
{
    QString out;
    out.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

// Each call builds a fresh forward-only query. Without values the text runs directly; with values
// it is prepared and bound by position. This path never touches the prepared-statement cache.
QSqlQuery Database::exec(const QString &sql, const QVariantList &params) const
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未连接"), sql);
    // m_statements counts every statement sent; Transaction reads it to report how many statements
    // a write transaction sent.
    ++m_statements;
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (int i = 0; i < params.size(); ++i)
                q.bindValue(i, boundValue(params.at(i)));
            ok = q.exec();
        }
    }
    if (!ok)
        throwError(q, sql);
    return q;
}

void Database::throwError(const QSqlQuery &q, const QString &sql) const
{
    const QSqlError err = q.lastError();
    // A lock timeout gets the dialect's fixed message, so callers can compare against it; every
    // other error gets the driver's message rewritten for users.
    if (m_sql->isLockTimeout(err))
        throw DbError(SqlDialect::LockTimeoutMessage, sql);
    throw DbError(DriverMessages::forUser(err), sql);
}

std::shared_ptr<QSqlQuery> Database::run(const QString &sql, const QVariantList &params) const
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未连接"), sql);
    ++m_statements;
    std::shared_ptr<QSqlQuery> q = m_prepared.value(sql);
    // An active cached query is still being read by some caller, and rebinding it would disturb
    // that reader. A second query is prepared instead and replaces the first one in the cache.
    if (!q || q->isActive()) { // new, or still being read by a caller further up
        // At 200 entries the whole cache is emptied at once; queries that callers still hold stay
        // alive through their shared_ptr.
        if (m_prepared.size() >= MaxPreparedStatements)
            m_prepared.clear(); // statements still being read live on in their callers
        q = std::make_shared<QSqlQuery>(handle());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throwError(*q, sql);
        m_prepared.insert(sql, q);
    }
    for (int i = 0; i < params.size(); ++i)
        q->bindValue(i, boundValue(params.at(i)));
    if (!q->exec()) {
        // The failed statement is dropped from the cache, so the next run with this text prepares
        // it anew.
        m_prepared.remove(sql); // prepared afresh next time
        throwError(*q, sql);
    }
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) const
{
    // With values the cached query is read and then finished; finishing makes it inactive so the
    // next run with the same text can reuse it instead of preparing a copy.
    if (params.isEmpty()) {
        QSqlQuery q = exec(sql, params);
        return q.next() ? q.value(0) : QVariant();
    }
    const auto q = run(sql, params);
    const QVariant v = q->next() ? q->value(0) : QVariant();
    q->finish();
    return v;
}

int Database::execAffected(const QString &sql, const QVariantList &params) const
{
    if (params.isEmpty())
        return exec(sql, params).numRowsAffected();
    const auto q = run(sql, params);
    const int n = q->numRowsAffected();
    q->finish();
    return n;
}

void Database::forEachRow(const QString &sql, const QVariantList &params, const std::function<void(const QSqlQuery &)> &row) const
{
    if (params.isEmpty()) {
        QSqlQuery q = exec(sql, params);
        while (q.next())
            row(q);
        return;
    }
    const auto q = run(sql, params);
    // The query is finished even when `row` throws, so the cached statement is never left active
    // for the next caller.
    try {
        while (q->next())
            row(*q);
    } catch (...) {
        q->finish();
        throw;
    }
    q->finish();
}

qint64 Database::insert(const QString &sql, const QVariantList &params, const QString &keyColumn) const
{
    // When the dialect can return the key, it rewrites the INSERT to return keyColumn and reads
    // that as a scalar; otherwise the driver's last insert id is used. A missing key throws either
    // way.
    if (m_sql->insertReturnsKey()) {
        const QVariant key = scalar(m_sql->insertReturning(sql, keyColumn), params);
        if (!key.isValid())
            throw DbError(QStringLiteral("新记录没有返回编号"), sql);
        return key.toLongLong();
    }
    const auto q = run(sql, params);
    const QVariant id = q->lastInsertId();
    q->finish();
    if (!id.isValid())
        throw DbError(QStringLiteral("新记录没有返回编号"), sql);
    return id.toLongLong();
}

void Database::insertRows(const QString &head, const QString &row, const QVector<QVariantList> &rows,
                          QPair<int, int> *failed) const
{
    // perRow counts the '?' in one row's text; "(?,?,?)" gives 3.
    const int perRow = int(row.count(QLatin1Char('?')));
    // On engines without multi-row statements, one prepared loop runs each row in turn, and a
    // failure reports (i, i) for the failing row.
    if (!m_sql->manyRowsPerStatement()) {
        const auto one = prepareLoop(head + row);
        for (int i = 0; i < int(rows.size()); ++i) {
            const QVariantList &values = rows.at(i);
            for (int v = 0; v < values.size(); ++v)
                one->bind(v, boundValue(values.at(v)));
            try {
                one->execOnce();
            } catch (const DbError &) {
                if (failed)
                    *failed = qMakePair(i, i);
                throw;
            }
        }
        return;
    }
    // Example: with 999 bound values allowed and 3 per row, 333 rows go in each statement. The
    // result is kept within 1..1000, and qMax makes a row without placeholders divide by 1.
    const int perStatement = qBound(1, m_sql->maxBoundValues() / qMax(1, perRow), 1000);
    const int n = int(rows.size());
    for (int first = 0; first < n; first += perStatement) {
        // The last batch takes the remainder: 700 rows at 333 per statement go as 333, 333 and 34.
        const int count = qMin(perStatement, n - first);
        QString sql = head;
        sql.reserve(head.size() + count * (row.size() + 1));
        QVariantList params;
        params.reserve(count * perRow);
        for (int i = first; i < first + count; ++i) {
            if (i > first)
                sql += QLatin1Char(',');
            sql += row;
            params += rows.at(i);
        }
        try {
            exec(sql, params);
        } catch (const DbError &) {
            // For the second of those batches, *failed becomes (333, 665).
            if (failed)
                *failed = qMakePair(first, first + count - 1);
            throw;
        }
    }
}

// Example: "CREATE TABLE a(x);\n-- note\nINSERT INTO a VALUES (1);" runs two statements. Lines are
// trimmed only for the tests; the raw lines are kept in the statement, the final ';' is removed,
// and a trailing statement without ';' still runs.
void Database::execScript(const QString &script) const
{
    // Statements end with ';' at the end of a line; "--" starts a comment line.
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        current += rawLine + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            exec(current);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        exec(current.trimmed());
}

// The dialect's catalog query is used when it has one; otherwise the driver's table list is
// searched without regard to case.
bool Database::tableExists(const QString &table) const
{
    const QString query = m_sql->tableExistsQuery();
    if (!query.isEmpty())
        return scalar(query, {table}).toInt() > 0;
    return handle().tables(QSql::Tables).contains(table, Qt::CaseInsensitive);
}

QStringList Database::columnsOf(const QString &table) const
{
    // A missing table gives an empty list instead of a failing SELECT.
    if (!tableExists(table))
        return {};
    // The columns of an opened result, so an empty table works too.
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1>2").arg(table))) // table names come from code only
        throw DbError(DriverMessages::forUser(q.lastError()));
    const QSqlRecord rec = q.record();
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    return columnsOf(table).contains(column, Qt::CaseInsensitive);
}

// Column 0 of the dialect's query is read as the column name and column 1 as its type or length.
// "varchar(120)" gives 120, "char( 40 )" gives 40, a text "60" or a number 60 gives 60, and
// anything else, zero or negative gives -1. Tables and columns are compared in lower case.
int Database::columnLength(const QString &table, const QString &column) const
{
    const QString key = table.toLower();
    auto it = m_lengths.find(key);
    if (it == m_lengths.end()) {
        QMap<QString, int> lengths;
        QSqlQuery q = exec(m_sql->columnTypesQuery(), {table});
        static const QRegularExpression re(QStringLiteral("char\\s*\\(\\s*(\\d+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
        while (q.next()) {
            const QVariant v = q.value(1);
            int len = -1;
            if (v.typeId() == QMetaType::QString) {
                const auto m = re.match(v.toString());
                bool isNumber = false;
                const int n = v.toString().toInt(&isNumber);
                len = m.hasMatch() ? m.captured(1).toInt() : (isNumber ? n : -1);
            } else if (!v.isNull()) {
                len = v.toInt();
            }
            lengths.insert(q.value(0).toString().toLower(), len > 0 ? len : -1);
        }
        // Because an empty result is not cached, a table created later is read when it is first
        // asked for.
        if (lengths.isEmpty())
            return -1; // no such table (yet): not remembered
        it = m_lengths.insert(key, lengths);
    }
    return it->value(column.toLower(), -1);
}

QString Database::tooLongMessage(const QString &table, const QString &column, const QString &value,
                                 const QString &caption) const
{
    return FieldLimits::problem(value, columnLength(table, column), caption); // the one rule of lengths
}

void Database::checkLength(const QString &table, const QString &column, const QString &value, const QString &caption) const
{
    const QString problem = tooLongMessage(table, column, value, caption);
    if (!problem.isEmpty())
        throw DbError(problem);
}

QVariant Database::toDb(Money m) const
{
    return m_sql->moneyToDb(m);
}

// An absent amount binds the dialect's own NULL for money.
QVariant Database::toDb(const std::optional<Money> &m) const
{
    if (!m)
        return m_sql->moneyNull();
    return toDb(*m);
}

QVariant Database::toDb(const QDate &d) const
{
    // A null of string type, so the bound parameter is NULL while keeping a text type.
    if (!d.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return QVariant(dateText(d));
}

QVariant Database::toDbDateTime(const QDateTime &dt) const
{
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return QVariant(dateTimeText(dt));
}

std::optional<Money> Database::moneyOrNull(const QVariant &v) const
{
    return m_sql->moneyFromDb(v);
}

Money Database::money(const QVariant &v) const
{
    // Whatever the dialect reads as absent becomes a default-constructed Money.
    return moneyOrNull(v).value_or(Money());
}

// Date and date-time variants convert directly; any other value is read as text, and only its
// first 10 characters are parsed with ShortDateFormat, so the time part of a date-time text is
// ignored.
QDate Database::date(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QString s = v.toString();
    return QDate::fromString(s.left(10), ShortDateFormat);
}

QDateTime Database::dateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    // Texts of 10 characters or fewer are read as dates at midnight. Longer texts are parsed on
    // their first 19 characters with DateTimeFormat, and if that fails, as ISO text.
    if (s.size() <= 10) {
        const QDate d = QDate::fromString(s, ShortDateFormat);
        return d.isValid() ? d.startOfDay() : QDateTime();
    }
    QDateTime dt = QDateTime::fromString(s.left(19), DateTimeFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(19), Qt::ISODate);
    return dt;
}

QString Database::dateText(const QDate &d)
{
    return d.toString(ShortDateFormat);
}

QString Database::dateTimeText(const QDateTime &dt)
{
    // A time of exactly midnight is written as a bare date, so it stores the same text as a plain
    // date, and dateTime reads it back as midnight.
    if (dt.time() == QTime(0, 0))
        return dateText(dt.date());
    return dt.toString(DateTimeFormat);
}

QString Database::likeClause(const QString &column) const
{
    return m_sql->like(column);
}

// Each backslash, '%' and '_' gets a backslash in front, so "50%_a" becomes "50\%\_a" and matches
// literally under likeClause's ESCAPE '\'.
QString Database::likeEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString Database::yearExpr(const QString &column) const
{
    return m_sql->yearOf(column);
}

QString Database::monthExpr(const QString &column) const
{
    return m_sql->monthOf(column);
}

// The wait is stored even when the connection is closed, and every Transaction uses it. The
// dialect's statement runs now only when it is non-empty and the connection is open.
void Database::setWriteWait(int ms)
{
    m_writeWaitMs = ms;
    const QString s = m_sql->writeWaitStatement(ms);
    if (!s.isEmpty() && isOpen())
        exec(s);
}

// Outside a transaction, `committed` runs at once and `rolledBack` is dropped. Inside one, both
// are queued in order, and runOutcome later runs one set of them.
void Database::afterCommit(std::function<void()> committed, std::function<void()> rolledBack) const
{
    if (m_txDepth == 0) {
        if (committed)
            committed();
        return;
    }
    m_outcomes.push_back({std::move(committed), std::move(rolledBack)});
}

// Duplicate keys are kept once. With MaxNoticeKeys at 20, the 21st distinct key switches the table
// to "many" and clears its list, and later keys are then ignored.
void Database::noteChange(const QString &table, const QString &key) const
{
    if (m_channel.isEmpty())
        return;
    Changed &c = m_changed[table];
    if (!c.many) {
        if (!c.keys.contains(key))
            c.keys << key;
        if (c.keys.size() > MaxNoticeKeys) {
            c.many = true;
            c.keys.clear();
        }
    }
    if (m_txDepth == 0)
        sendNotices();
}

// Swapping first empties m_changed before any statement runs, so a throwing notice leaves nothing
// pending. One notice goes per table, in table-name order.
void Database::sendNotices() const
{
    QMap<QString, Changed> changed;
    changed.swap(m_changed);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const QString keys = it->many ? QStringLiteral("*") : it->keys.join(QLatin1Char(','));
        exec(m_sql->notifyStatement(), {m_channel, it.key() + QLatin1Char(':') + keys});
    }
}

// "T:1,2" gives ("T", ["1","2"]); "T:*" and "T" both give "T" with no keys.
QPair<QString, QStringList> Database::parseNotice(const QString &payload)
{
    const int colon = payload.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {payload, {}};
    const QString keys = payload.mid(colon + 1);
    if (keys == QLatin1String("*"))
        return {payload.left(colon), {}};
    return {payload.left(colon), keys.split(QLatin1Char(','), Qt::SkipEmptyParts)};
}

// Swapping first empties the pending list before any callback runs, so a callback never sees or
// reruns this batch.
void Database::runOutcome(bool committed) const
{
    std::vector<Outcome> outcomes;
    outcomes.swap(m_outcomes);
    for (const Outcome &o : outcomes) {
        const auto &f = committed ? o.committed : o.rolledBack;
        if (f)
            f();
    }
}

Database::Transaction::Transaction(const Database &db)
    : m_db(db)
{
    // Post-increment: only the transaction that finds depth 0 goes on to wait, begin and lock;
    // nested ones just add to the count.
    if (m_db.m_txDepth++ > 0)
        return;
    m_db.m_txFailed = false;
    m_db.m_outcomes.clear();
    m_db.m_changed.clear();
    const SqlDialect &sql = m_db.sql();
    QElapsedTimer clock;
    clock.start();
    m_db.m_lastWrite = WriteTimes();
    // In line behind the writers that came first (SQLite); the engine's lock follows.
    bool noticed = false;
    // enter waits at most m_writeWaitMs and calls the lambda once the wait is long enough to
    // report. The program-wide notice then gets true, and gets false below once the wait ends,
    // whether or not the wait succeeded.
    const bool inLine = m_db.m_queue->enter(m_db.m_writeWaitMs, [&noticed] {
        noticed = true;
        if (g_writeWaitNotice)
            g_writeWaitNotice(true);
    });
    if (noticed && g_writeWaitNotice)
        g_writeWaitNotice(false);
    // A timed-out wait undoes the depth increment and marks the transaction done, so the
    // destructor does nothing, then throws the lock-timeout message.
    if (!inLine) {
        --m_db.m_txDepth;
        m_done = true;
        throw DbError(SqlDialect::LockTimeoutMessage, QStringLiteral("BEGIN"));
    }
    m_db.m_lastWrite.queueUs = clock.nsecsElapsed() / 1000;
    try {
        const QString begin = sql.beginWriteStatement();
        // A dialect without its own begin statement uses the driver's transaction().
        if (begin.isEmpty()) {
            if (!m_db.handle().transaction())
                throw DbError(DriverMessages::forUser(m_db.handle().lastError()), QStringLiteral("BEGIN"));
        } else {
            m_db.exec(begin);
        }
    } catch (...) {
        --m_db.m_txDepth;
        m_done = true;
        m_db.m_queue->leave();
        throw;
    }
    // A failing lock statement rolls back the transaction just begun and leaves the queue before
    // rethrowing.
    try {
        for (const QString &s : sql.writeLockStatements(m_db.m_writeWaitMs))
            m_db.exec(s);
    } catch (...) {
        --m_db.m_txDepth;
        m_done = true;
        m_db.handle().rollback();
        m_db.m_queue->leave();
        throw;
    }
    // Example: a 2000 µs queue wait and 2500 µs elapsed by now give lockUs 500.
    m_db.m_lastWrite.lockUs = clock.nsecsElapsed() / 1000 - m_db.m_lastWrite.queueUs;
    m_db.m_txClock.start();
    // The counter starts at minus the current count, and commit adds the count then: 40 before and
    // 52 at commit leaves 12.
    m_db.m_lastWrite.statements = -m_db.m_statements;
}

// m_done is set by commit or by a failed constructor. Otherwise the outermost transaction rolls
// back, leaves the queue, drops notices and runs the rolledBack callbacks, while an inner one only
// flags failure so the outer commit turns into a rollback.
Database::Transaction::~Transaction()
{
    if (m_done)
        return;
    // Not committed: roll back (or, when nested, make the outermost roll back).
    if (--m_db.m_txDepth == 0) {
        m_db.handle().rollback();
        m_db.m_queue->leave();
        m_db.m_changed.clear();
        m_db.runOutcome(false);
    } else {
        m_db.m_txFailed = true;
    }
}

// An inner commit only lowers the depth. The outermost commit rolls back and throws when an inner
// transaction failed, when sending the notices fails, or when COMMIT fails; end leaves the queue
// before any callback runs.
void Database::Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (--m_db.m_txDepth > 0)
        return;
    // The transaction ends here either way: the next writer in line may go before the notices run.
    const auto end = [this](bool committed) {
        if (!committed)
            m_db.handle().rollback();
        m_db.m_queue->leave();
        m_db.runOutcome(committed);
    };
    if (m_db.m_txFailed) {
        m_db.m_changed.clear();
        m_db.m_txFailed = false;
        end(false);
        throw DbError(QStringLiteral("事务中的操作失败，已全部撤销"));
    }
    try {
        // Queued with the transaction: the listeners hear them only if the commit succeeds.
        m_db.sendNotices();
    } catch (...) {
        end(false);
        throw;
    }
    WriteTimes &times = m_db.m_lastWrite;
    // heldUs runs from taking the lock to just before COMMIT; commitUs is measured as the time
    // after that.
    times.heldUs = m_db.m_txClock.nsecsElapsed() / 1000;
    times.statements += m_db.m_statements;
    if (!m_db.handle().commit()) {
        const QString msg = DriverMessages::forUser(m_db.handle().lastError());
        end(false);
        throw DbError(msg, QStringLiteral("COMMIT"));
    }
    times.commitUs = m_db.m_txClock.nsecsElapsed() / 1000 - times.heldUs;
    end(true);
    // Out of the line: the writers behind this one do not wait for the copy.
    SqliteWal::checkpointIfDue(m_db.handle(), &m_db.m_walPages);
}
