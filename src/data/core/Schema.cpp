/*
 * Brings an account set's tables up to the description in SchemaDef in two stages. create runs the
 * base statements (no late tables, columns or indexes) in one transaction. upgrade compares the
 * database with the description and adds what it lacks. probe reads the engine's catalogue into an
 * UpgradePlan of missing tables, columns and indexes and of empty reference tables. applyUpgrade
 * then creates tables, adds columns, grants the new UserInfo rights, builds indexes and seeds
 * rows, in that order. The plan is computed twice: once outside a transaction, so a current
 * database is only read, and again under the dialect's upgrade lock before anything is written.
 */
#include "Schema.h"

#include "BalanceRecalc.h"
#include "StatMonthSums.h"

#include <QSet>

using SchemaDef::Column;
using SchemaDef::Kind;
using SchemaDef::Table;

namespace {

// Maps a described kind to its declared type; Key yields plain integer here because
// columnDefinition gives key columns the dialect's identity form itself. Example: text("Title",
// 120) gives varchar(120). The empty string after the switch is reached only for a kind the switch
// does not name.
QString columnType(const SqlDialect &sql, const Column &c)
{
    switch (c.kind) {
    case Kind::Key:
    case Kind::Integer:
        return QStringLiteral("integer");
    case Kind::SmallInt:
        return QStringLiteral("smallint");
    case Kind::Money:
        return sql.moneyColumnType();
    case Kind::Date:
        return sql.dateColumnType();
    case Kind::Stamp:
        return sql.dateTimeColumnType();
    case Kind::Text:
        return QStringLiteral("varchar(%1)").arg(c.length);
    case Kind::LongText:
        return QStringLiteral("text");
    case Kind::Blob:
        return sql.blobColumnType();
    }
    return QString();
}

// Names of the tables the connection's account set has, lower case.
QSet<QString> existingTables(const Database &db)
{
    QSet<QString> out;
    const QString query = db.sql().tableNamesQuery();
    // A dialect without a catalogue query falls back to Qt's own table list for the connection;
    // either way the names are lowered so probe can compare them without regard to case.
    if (query.isEmpty()) {
        for (const QString &t : db.handle().tables(QSql::Tables))
            out.insert(t.toLower());
        return out;
    }
    QSqlQuery q = db.exec(query);
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

// Names of the indexes the account set has, lower case; nothing where the engine does not say.
QSet<QString> existingIndexes(const Database &db, bool *known)
{
    QString query;
    // Only SQLite and PostgreSQL are asked. On other engines *known is false, and probe then plans
    // no index at all rather than treating every index as missing.
    if (db.dialect() == Dialect::SQLite)
        query = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
    else if (db.dialect() == Dialect::PostgreSQL)
        query = QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
    *known = !query.isEmpty();
    QSet<QString> out;
    if (!*known)
        return out;
    QSqlQuery q = db.exec(query);
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

QString indexStatement(const SqlDialect &sql, const Table &t, const SchemaDef::Index &i)
{
    // Covering columns are appended as trailing key columns only where the dialect uses them.
    // Example on such a dialect: IX_Balance_Account gives CREATE INDEX IX_Balance_Account ON
    // Balance (AccountID, BalanceDate, BalanceID, Type, Money).
    QStringList cols = i.columns;
    if (sql.coveringIndexes())
        cols << i.covering;
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), i.name, t.name, cols.join(QStringLiteral(", ")));
}

bool isEmptyTable(const Database &db, const QString &table)
{
    // The table name is placed into the SQL text, so it must be a described name; the query counts
    // every row only to tell an empty table from one with rows.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong() == 0;
}

// What the upgrade still has to do on a database.
struct UpgradePlan {
    QList<const Table *> tables;                         // described tables it lacks
    QList<QPair<const Table *, const Column *>> columns; // described columns its tables lack
    QList<QPair<const Table *, const SchemaDef::Index *>> indexes; // described indexes its tables lack
    // Each seed flag is set when its reference table is empty or about to be created, and makes
    // seedRows insert that table's default rows.
    bool seedSex = false;
    bool seedTypes = false;
    bool seedBanks = false;
    bool seedCustomField = false;

    // upgrade uses a false result to return without opening a transaction.
    bool any() const
    {
        return !tables.isEmpty() || !columns.isEmpty() || !indexes.isEmpty() || seedSex || seedTypes || seedBanks || seedCustomField;
    }
};

// A missing table is queued whole and its indexes and columns are skipped, because createTable
// builds it with every late column and index. For an existing table, each described index missing
// from the catalogue is queued. Columns are read only for tables that have a late column, which
// saves a catalogue query for every other table; in those tables every missing described column is
// queued, late or not.
UpgradePlan probe(const Database &db)
{
    UpgradePlan p;
    const QSet<QString> existing = existingTables(db);
    bool indexesKnown = false;
    const QSet<QString> indexes = existingIndexes(db, &indexesKnown);
    for (const Table &t : SchemaDef::tables()) {
        if (!existing.contains(t.name.toLower())) {
            p.tables << &t;
            continue;
        }
        for (const SchemaDef::Index &i : t.indexes) {
            if (indexesKnown && !indexes.contains(i.name.toLower()))
                p.indexes << qMakePair(&t, &i);
        }
        const bool hasLate = std::any_of(t.columns.begin(), t.columns.end(), [](const Column &c) { return c.late; });
        if (!hasLate)
            continue;
        const QStringList present = db.columnsOf(t.name);
        for (const Column &c : t.columns) {
            if (!present.contains(c.name, Qt::CaseInsensitive))
                p.columns << qMakePair(&t, &c);
        }
    }
    // A reference table the upgrade creates now is empty, too.
    const auto empty = [&](const QString &table) { return !existing.contains(table.toLower()) || isEmptyTable(db, table); };
    // Existence is checked first, so no COUNT is ever sent to a table that is not there yet.
    p.seedSex = empty(QStringLiteral("SexDic"));
    p.seedTypes = empty(QStringLiteral("BalanceType"));
    p.seedBanks = empty(QStringLiteral("BankInfo"));
    p.seedCustomField = empty(QStringLiteral("BalanceCustomField"));
    return p;
}

// SexDic gets explicit IDs 1 and 0. The BalanceType rows are top-level system categories (parent
// 0), the first three with Type 1 and the other four with Type 2. BalanceCustomField gets its
// single row with all five fields hidden (Visible 0) and Type 1.
void seedRows(const Database &db, const UpgradePlan &p)
{
    if (p.seedSex) {
        db.exec(QStringLiteral("INSERT INTO SexDic (SexID, SexName) VALUES (?, ?)"), {1, QStringLiteral("男")});
        db.exec(QStringLiteral("INSERT INTO SexDic (SexID, SexName) VALUES (?, ?)"), {0, QStringLiteral("女")});
    }
    if (p.seedTypes) {
        struct Seed {
            const char16_t *name;
            int type;
            int isStat;
        };
        static const Seed seeds[] = {{u"销售回款", 1, 1}, {u"资金转入", 1, 0}, {u"初始余额", 1, 0}, {u"采购付款", 2, 1},
                                     {u"资金转出", 2, 0}, {u"办公用品", 2, 0}, {u"差旅费", 2, 0}};
        for (const Seed &s : seeds) {
            db.exec(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsStat, "
                                   "IsSystemType) VALUES (?, 0, ?, ?, 1)"),
                    {QString::fromUtf16(s.name), s.type, s.isStat});
        }
    }
    if (p.seedBanks) {
        static const char16_t *const banks[] = {u"中国银行", u"中国工商银行", u"中国建设银行", u"中国农业银行", u"交通银行"};
        for (const char16_t *b : banks)
            db.exec(QStringLiteral("INSERT INTO BankInfo (BankName) VALUES (?)"), {QString::fromUtf16(b)});
    }
    if (p.seedCustomField) {
        db.exec(QStringLiteral("INSERT INTO BalanceCustomField (FieldName1, FieldName2, FieldName3, FieldName4, FieldName5, "
                               "Visible1, Visible2, Visible3, Visible4, Visible5, Type1, Type2, Type3, Type4, Type5) "
                               "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1)"),
                {QStringLiteral("自定义字段一"), QStringLiteral("自定义字段二"), QStringLiteral("自定义字段三"),
                 QStringLiteral("自定义字段四"), QStringLiteral("自定义字段五")});
    }
}

// Creates the table with all its late columns and indexes, which is createTableStatements'
// default. Each sums table gets its triggers installed before its rebuild, so the rebuild fills it
// from the entries already there and the triggers keep it current afterwards.
void createTable(const Database &db, const Table &t)
{
    for (const QString &s : Schema::createTableStatements(db.sql(), t))
        db.exec(s);
    // The monthly sums come with their triggers and start from the entries already there.
    if (t.name == QLatin1String("BalanceMonthSum")) {
        for (const QString &s : db.sql().balanceMonthSumTriggers())
            db.exec(s);
        BalanceRecalc::rebuildMonthSums(db);
    }
    if (t.name == StatMonthSums::Table) {
        for (const QString &s : StatMonthSums::triggers(db))
            db.exec(s);
        StatMonthSums::rebuild(db);
    }
}

// The columns of UserInfo the upgrade adds are rights: user 1 holds each, nobody else.
void grantToFirstUser(const Database &db, const QStringList &rights)
{
    // Uses two updates: every user first gets 0 in each new right, then user 1 gets 1. Example:
    // ExamRight and PayViewRight give UPDATE UserInfo SET ExamRight = 0, PayViewRight = 0, then
    // the same with = 1 and WHERE UserID = 1. Rights that existed before stay untouched, because
    // only the columns added in this run are passed.
    if (rights.isEmpty())
        return;
    QStringList zero, one;
    for (const QString &c : rights) {
        zero << c + QStringLiteral(" = 0");
        one << c + QStringLiteral(" = 1");
    }
    db.exec(QStringLiteral("UPDATE UserInfo SET ") + zero.join(QStringLiteral(", ")));
    db.exec(QStringLiteral("UPDATE UserInfo SET ") + one.join(QStringLiteral(", ")) + QStringLiteral(" WHERE UserID = 1"));
}

// Columns are added before indexes so that an index on a newly added column finds it. Rights are
// granted only once every UserInfo column exists. Seeds come last, because a seeded table may be
// one created earlier in this same run.
void applyUpgrade(const Database &db, const UpgradePlan &p)
{
    for (const Table *t : p.tables)
        createTable(db, *t);
    QStringList rights;
    for (const auto &[t, c] : p.columns) {
        db.exec(db.sql().addColumn(t->name, c->name, columnType(db.sql(), *c)));
        if (t->name == QLatin1String("UserInfo"))
            rights << c->name;
    }
    grantToFirstUser(db, rights);
    for (const auto &[t, i] : p.indexes)
        db.exec(indexStatement(db.sql(), *t, *i));
    seedRows(db, p);
}

} // namespace

namespace Schema {

// Example: withDefault(smallInt("IsDel"), "0") gives IsDel smallint DEFAULT 0, and
// required(text("AccountName", 120)) gives AccountName varchar(120) NOT NULL. Key columns take the
// dialect's identity form, with no NOT NULL or DEFAULT appended.
QString columnDefinition(const SqlDialect &sql, const Column &c)
{
    if (c.kind == Kind::Key)
        return sql.identityColumn(c.name);
    QString out = c.name + QLatin1Char(' ') + columnType(sql, c);
    if (c.notNull)
        out += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        out += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return out;
}

// The CREATE TABLE comes first and one CREATE INDEX follows per index, so callers must run them in
// order. A PRIMARY KEY clause appears only for a listed primaryKey (the composite keys of the sums
// tables). The dialect's tableOptions receives the table's fillPercent.
QStringList createTableStatements(const SqlDialect &sql, const Table &t, bool withLate)
{
    QStringList defs;
    for (const Column &c : t.columns) {
        if (withLate || !c.late)
            defs << columnDefinition(sql, c);
    }
    if (!t.primaryKey.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));
    QStringList out{QStringLiteral("CREATE TABLE %1 (%2)%3")
                        .arg(t.name, defs.join(QStringLiteral(", ")), sql.tableOptions(t.fillPercent))};
    for (const SchemaDef::Index &i : t.indexes) {
        if (withLate || !i.late)
            out << indexStatement(sql, t, i);
    }
    return out;
}

// Late tables are skipped whole, and the other tables lose their late columns and indexes, so the
// result is exactly what upgrade expects to start from.
QStringList baseStatements(const SqlDialect &sql)
{
    QStringList out;
    for (const Table &t : SchemaDef::tables()) {
        if (!t.late)
            out << createTableStatements(sql, t, false);
    }
    return out;
}

void create(const Database &db)
{
    // Commits only after every statement has run; a DbError from any of them leaves the
    // transaction uncommitted.
    Database::Transaction tx(db);
    for (const QString &s : baseStatements(db.sql()))
        db.exec(s);
    tx.commit();
}

void upgrade(const Database &db)
{
    // Read-only on a current database.
    if (!probe(db).any())
        return;
    // The transaction is opened only after the first probe found work, so a current database never
    // takes the upgrade lock.
    Database::Transaction tx(db);
    // Serialises concurrent upgrades of one database.
    for (const QString &s : db.sql().upgradeLockStatements())
        db.exec(s);
    // Another connection may have upgraded meanwhile: look again under the lock.
    applyUpgrade(db, probe(db));
    tx.commit();
}

void createAccountSet(const Database &db)
{
    // The upgrade after create adds the late tables, columns and indexes and the seed rows, so a
    // new set is built along the same path as an upgraded first-version set.
    create(db);
    upgrade(db);
}

} // namespace Schema
