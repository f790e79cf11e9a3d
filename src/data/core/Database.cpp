#include "Database.h"

#include "DriverMessages.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

namespace {
QAtomicInt g_connectionCounter;
}

DbError::DbError(const QString &message, const QString &sql)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql)
{
}

Database::Database()
    : m_name(QStringLiteral("radoda-%1").arg(g_connectionCounter.fetchAndAddOrdered(1)))
{
}

Database::~Database()
{
    close();
}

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
    close();
    const auto kv = parseConnectionString(connStr);
    const QString driver = kv.value(QStringLiteral("driver")).toUpper();
    if (driver == QLatin1String("QSQLITE"))
        m_dialect = Dialect::SQLite;
    else if (driver == QLatin1String("QPSQL"))
        m_dialect = Dialect::PostgreSQL;
    else if (driver == QLatin1String("QODBC"))
        m_dialect = Dialect::SqlServer;
    else {
        if (error)
            *error = QStringLiteral("连接字符串无效：") + (driver.isEmpty() ? QStringLiteral("缺少 Driver") : driver);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        db.setDatabaseName(kv.value(QStringLiteral("database")));
        if (m_dialect == Dialect::PostgreSQL) {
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
        } else if (m_dialect == Dialect::SQLite) {
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
    }
    m_connStr = connStr;
    try {
        if (m_dialect == Dialect::SQLite) {
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            exec(QStringLiteral("PRAGMA synchronous=FULL"));
            // LIKE compares case-insensitively for ASCII, as ILIKE does on PostgreSQL.
            exec(QStringLiteral("PRAGMA case_sensitive_like=OFF"));
        } else if (m_dialect == Dialect::PostgreSQL) {
            exec(QStringLiteral("SET client_min_messages TO WARNING"));
            DriverMessages::quietAbortedTransactionNoise();
        }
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
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_txDepth = 0;
    m_txFailed = false;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &params) const
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未连接"), sql);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (int i = 0; i < params.size(); ++i)
                q.bindValue(i, params.at(i));
            ok = q.exec();
        }
    }
    if (!ok)
        throw DbError(q.lastError().text(), sql);
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) const
{
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return QVariant();
}

int Database::execAffected(const QString &sql, const QVariantList &params) const
{
    return exec(sql, params).numRowsAffected();
}

qint64 Database::insert(const QString &sql, const QVariantList &params, const QString &keyColumn) const
{
    if (m_dialect == Dialect::PostgreSQL) {
        QSqlQuery q = exec(sql + QStringLiteral(" RETURNING ") + keyColumn, params);
        if (!q.next())
            throw DbError(QStringLiteral("新记录没有返回编号"), sql);
        return q.value(0).toLongLong();
    }
    QSqlQuery q = exec(sql, params);
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        throw DbError(QStringLiteral("新记录没有返回编号"), sql);
    return id.toLongLong();
}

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

bool Database::tableExists(const QString &table) const
{
    if (m_dialect == Dialect::PostgreSQL) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                                     "AND lower(table_name) = lower(?)"),
                      {table}).toInt() > 0;
    }
    return handle().tables(QSql::Tables).contains(table, Qt::CaseInsensitive);
}

QStringList Database::columnsOf(const QString &table) const
{
    if (!tableExists(table))
        return {};
    // The columns of an opened result, so an empty table works too.
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1>2").arg(table))) // table names come from code only
        throw DbError(q.lastError().text());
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

int Database::columnLength(const QString &table, const QString &column) const
{
    if (m_dialect == Dialect::PostgreSQL) {
        const QVariant v = scalar(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns "
                                                 "WHERE table_schema = current_schema() AND lower(table_name) = lower(?) "
                                                 "AND lower(column_name) = lower(?)"),
                                  {table, column});
        return v.isNull() || !v.isValid() ? -1 : v.toInt();
    }
    QSqlQuery q = exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    static const QRegularExpression re(QStringLiteral("char\\s*\\(\\s*(\\d+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    while (q.next()) {
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const auto m = re.match(q.value(1).toString());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    return -1;
}

QVariant Database::toDb(Money m) const
{
    if (m_dialect == Dialect::SQLite)
        return QVariant(qlonglong(m.raw()));
    return QVariant(m.toDecimalString());
}

QVariant Database::toDb(const std::optional<Money> &m) const
{
    if (!m)
        return m_dialect == Dialect::SQLite ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(QMetaType(QMetaType::QString));
    return toDb(*m);
}

QVariant Database::toDb(const QDate &d) const
{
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
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        // SQLite keeps ten-thousandths; an integer from the server is whole units.
        return m_dialect == Dialect::SQLite ? Money::fromRaw(v.toLongLong()) : Money::fromUnits(v.toLongLong());
    case QMetaType::Double: {
        // Only reached for values computed by the engine outside our columns; round to 1/10000.
        const double d = v.toDouble() * Money::Scale;
        return Money::fromRaw(qint64(d < 0 ? d - 0.5 : d + 0.5));
    }
    default:
        return Money::parse(v.toString());
    }
}

Money Database::money(const QVariant &v) const
{
    return moneyOrNull(v).value_or(Money());
}

QDate Database::date(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QString s = v.toString();
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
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
    if (s.size() <= 10) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? d.startOfDay() : QDateTime();
    }
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(19), Qt::ISODate);
    return dt;
}

QString Database::dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Database::dateTimeText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dateText(dt.date());
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Database::likeClause(const QString &column) const
{
    if (m_dialect == Dialect::PostgreSQL)
        return column + QStringLiteral(" ILIKE ? ESCAPE '\\'");
    return column + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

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
    if (m_dialect == Dialect::PostgreSQL)
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS integer)").arg(column);
    return QStringLiteral("CAST(substr(%1,1,4) AS integer)").arg(column);
}

QString Database::monthExpr(const QString &column) const
{
    if (m_dialect == Dialect::PostgreSQL)
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS integer)").arg(column);
    return QStringLiteral("CAST(substr(%1,6,2) AS integer)").arg(column);
}

Database::Transaction::Transaction(const Database &db)
    : m_db(db)
{
    if (m_db.m_txDepth++ == 0) {
        m_db.m_txFailed = false;
        if (!m_db.handle().transaction()) {
            --m_db.m_txDepth;
            m_done = true;
            throw DbError(m_db.handle().lastError().text(), QStringLiteral("BEGIN"));
        }
    }
}

Database::Transaction::~Transaction()
{
    if (m_done)
        return;
    // Not committed: roll back (or, when nested, make the outermost roll back).
    if (--m_db.m_txDepth == 0)
        m_db.handle().rollback();
    else
        m_db.m_txFailed = true;
}

void Database::Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (--m_db.m_txDepth > 0)
        return;
    if (m_db.m_txFailed) {
        m_db.handle().rollback();
        m_db.m_txFailed = false;
        throw DbError(QStringLiteral("事务中的操作失败，已全部撤销"));
    }
    if (!m_db.handle().commit()) {
        const QString msg = m_db.handle().lastError().text();
        m_db.handle().rollback();
        throw DbError(msg, QStringLiteral("COMMIT"));
    }
}
