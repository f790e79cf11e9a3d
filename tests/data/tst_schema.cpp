/*
 * Builds a text catalogue of a database from the engine's own system tables and compares it with a
 * reference, so that schema creation is judged by what the engine actually stored. Each catalogue
 * line starts with a lower-case table name. sameTables uses that first word to drop lines about
 * tables the reference does not name, and compareLines then reports missing and extra lines.
 * baseTables takes its reference from a database built by running v1.sql. accountSet uses the
 * recorded catalogue.txt for both a new and an upgraded set, and description checks SchemaDef
 * against the columns the engine reports.
 */
#include "DM_Main.h"
#include "Schema.h"
#include "SchemaDef.h"
#include "TestDb.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The schema description creates the tables this program always had: the catalogue (tables, columns,
// types, nullability, defaults, keys, indexes, triggers) of a new account set matches the one the
// first version's hand-written scripts made, on every engine.
namespace {

// Collapses every run of whitespace into one space and trims the ends, so trigger and function
// bodies compare equal whatever their line breaks and indentation.
QString simplified(QString s)
{
    return s.simplified();
}

// One line per table, column, index, constraint and trigger, each starting with its table's name
// (lower case), sorted.
QStringList sqliteCatalogue(const Database &db)
{
    QStringList out;
    QSqlQuery t = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (t.next()) {
        const QString table = t.value(0).toString();
        const QString lower = table.toLower();
        const bool autoIncrement = t.value(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        // The lower-case name comes first for sorting and filtering, and the stored name follows,
        // so a change only in case still shows as a different line; e.g. "balance table Balance".
        out << QStringLiteral("%1 table %2%3").arg(lower, table, autoIncrement ? QStringLiteral(" autoincrement") : QString());
        // Columns are keyed by cid, their position. The type is lower-cased so "INTEGER" and
        // "integer" match, and a NULL default prints as "-" so it differs from any written
        // default.
        QSqlQuery c = db.exec(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"),
                              {table});
        while (c.next())
            out << QStringLiteral("%1 column %2 %3 %4 notnull=%5 default=%6 pk=%7")
                       .arg(lower, c.value(0).toString(), c.value(1).toString(), c.value(2).toString().toLower(),
                            c.value(3).toString(), c.value(4).isNull() ? QStringLiteral("-") : c.value(4).toString(),
                            c.value(5).toString());
        // The list also holds the indexes SQLite makes for UNIQUE and PRIMARY KEY constraints;
        // origin tells these ("u", "pk") from CREATE INDEX ones ("c").
        QSqlQuery i = db.exec(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)"), {table});
        while (i.next()) {
            QStringList cols;
            // Key columns are joined in seqno order, so an index on (A,B) and one on (B,A) give
            // different lines.
            QSqlQuery ic = db.exec(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {i.value(0)});
            while (ic.next())
                cols << ic.value(0).toString();
            out << QStringLiteral("%1 index %2 unique=%3 origin=%4 (%5)")
                       .arg(lower, i.value(0).toString(), i.value(1).toString(), i.value(2).toString(),
                            cols.join(QLatin1Char(',')));
        }
    }
    // Triggers are read after the table loop, but tbl_name is lower-cased so each trigger sorts
    // and filters with its table.
    QSqlQuery tr = db.exec(QStringLiteral("SELECT tbl_name, name, sql FROM sqlite_master WHERE type = 'trigger'"));
    while (tr.next())
        out << QStringLiteral("%1 trigger %2 %3").arg(tr.value(0).toString().toLower(), tr.value(1).toString(),
                                                      simplified(tr.value(2).toString()));
    // Sorting makes the list independent of the order the engine returns rows in.
    out.sort();
    return out;
}

QStringList pgCatalogue(const Database &db)
{
    QStringList out;
    const QString schema = db.scalar(QStringLiteral("SELECT current_schema()")).toString();
    // Strips the current schema's "name." prefix from index and trigger text, so the catalogue
    // does not depend on the schema the test database runs in; e.g. with schema s1, "ON
    // s1.balance" becomes "ON balance".
    const auto unqualified = [&](QString s) { return s.replace(schema + QLatin1Char('.'), QString()); };
    // relkind 'r' keeps ordinary tables and leaves out views, indexes and sequences. reloptions
    // prints as an empty string when a table has none.
    QSqlQuery t = db.exec(QStringLiteral("SELECT c.relname, COALESCE(array_to_string(c.reloptions, ','), '') FROM pg_class c "
                                         "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                         "WHERE n.nspname = current_schema() AND c.relkind = 'r'"));
    while (t.next())
        out << QStringLiteral("%1 table %1 %2").arg(t.value(0).toString(), t.value(1).toString());
    QSqlQuery c = db.exec(QStringLiteral(
        "SELECT table_name, ordinal_position, column_name, data_type, character_maximum_length, numeric_precision, "
        "numeric_scale, datetime_precision, is_nullable, column_default, is_identity, identity_generation "
        "FROM information_schema.columns WHERE table_schema = current_schema()"));
    while (c.next()) {
        QStringList f;
        // Takes every field after table_name, ordinal position included. NULL prints as "-", so an
        // absent length or default is distinguishable from an empty one.
        for (int k = 1; k < 12; ++k)
            f << (c.value(k).isNull() ? QStringLiteral("-") : c.value(k).toString());
        out << c.value(0).toString() + QStringLiteral(" column ") + f.join(QLatin1Char(' '));
    }
    QSqlQuery i = db.exec(QStringLiteral("SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema()"));
    while (i.next())
        out << QStringLiteral("%1 index %2 %3").arg(i.value(0).toString(), i.value(1).toString(), unqualified(i.value(2).toString()));
    // contype is the one-letter kind (p, f, u, c), and pg_get_constraintdef gives the constraint's
    // text, so a changed foreign key target or check expression changes the line.
    QSqlQuery k = db.exec(QStringLiteral("SELECT r.relname, k.conname, k.contype, pg_get_constraintdef(k.oid) FROM pg_constraint k "
                                         "JOIN pg_class r ON r.oid = k.conrelid JOIN pg_namespace n ON n.oid = r.relnamespace "
                                         "WHERE n.nspname = current_schema()"));
    while (k.next())
        out << QStringLiteral("%1 constraint %2 %3 %4").arg(k.value(0).toString(), k.value(1).toString(), k.value(2).toString(),
                                                             k.value(3).toString());
    QSqlQuery tr = db.exec(QStringLiteral("SELECT event_object_table, trigger_name, event_manipulation, action_timing, "
                                          "action_orientation, action_statement FROM information_schema.triggers "
                                          "WHERE trigger_schema = current_schema()"));
    while (tr.next())
        out << QStringLiteral("%1 trigger %2 %3 %4 %5 %6").arg(tr.value(0).toString(), tr.value(1).toString(), tr.value(2).toString(),
                                                               tr.value(3).toString(), tr.value(4).toString(),
                                                               unqualified(tr.value(5).toString()));
    // Functions belong to no table, so their lines start with "balance"; sameTables then keeps
    // them whenever the reference describes the balance table.
    QSqlQuery fn = db.exec(QStringLiteral("SELECT p.proname, p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                          "WHERE n.nspname = current_schema()"));
    while (fn.next())
        out << QStringLiteral("balance function %1 %2").arg(fn.value(0).toString(), simplified(fn.value(1).toString()));
    out.sort();
    return out;
}

QStringList catalogue(const Database &db)
{
    return db.dialect() == Dialect::PostgreSQL ? pgCatalogue(db) : sqliteCatalogue(db);
}

// Maps "pg" to the postgresql files and any other engine to the sqlite ones; e.g. ("pg", "v1.sql")
// gives schema/postgresql-v1.sql, located by QFINDTESTDATA.
QString engineFile(const QString &engine, const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("schema/%1-%2").arg(engine == QLatin1String("pg") ? QStringLiteral("postgresql")
                                                                                            : QStringLiteral("sqlite"),
                                                             name));
}

QString readText(const QString &path)
{
    QFile f(path);
    // qFatal stops the run, so a missing reference file can never be compared as empty text.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

// The lines of `actual` about the tables `expected` names: tables added to the description later
// do not disturb the comparison.
QStringList sameTables(const QStringList &actual, const QStringList &expected)
{
    QSet<QString> tables;
    // The table key is the first space-separated word; e.g. "balance column 1 ..." gives
    // "balance".
    for (const QString &line : expected)
        tables.insert(line.section(QLatin1Char(' '), 0, 0));
    QStringList out;
    for (const QString &line : actual)
        if (tables.contains(line.section(QLatin1Char(' '), 0, 0)))
            out << line;
    return out;
}

void compareLines(const QStringList &actual, const QStringList &expected)
{
    // Set differences give readable lists of missing and extra lines, but they collapse
    // duplicates.
    const QSet<QString> a(actual.begin(), actual.end()), e(expected.begin(), expected.end());
    QStringList missing = QSet<QString>(e).subtract(a).values(), extra = QSet<QString>(a).subtract(e).values();
    missing.sort();
    extra.sort();
    QVERIFY2(missing.isEmpty() && extra.isEmpty(),
             qPrintable(QStringLiteral("missing:\n  %1\nextra:\n  %2").arg(missing.join(QStringLiteral("\n  ")),
                                                                          extra.join(QStringLiteral("\n  ")))));
    // The size check catches a line that occurs a different number of times on each side, which
    // the set comparison cannot see.
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    // The base tables (what the upgrade starts from) as the first version's script made them.
    void baseTables_data() { testdb::addEngines(); }
    // Two separate empty databases: one built by the old script, the other by Schema::create.
    void baseTables()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb oldEmpty(engine), newEmpty(engine);
        auto oldDb = oldEmpty.connect();
        oldDb->execScript(readText(engineFile(engine, QStringLiteral("v1.sql"))));
        auto newDb = newEmpty.connect();
        Schema::create(*newDb);
        const QStringList expected = catalogue(*oldDb);
        // Guards against a catalogue query that quietly returns almost nothing, which would let
        // the comparison pass trivially.
        QVERIFY(expected.size() > 300);
        // Only the new database is filtered; every line of the old one must appear.
        compareLines(sameTables(catalogue(*newDb), expected), expected);
    }

    // A new account set, and an old one after the upgrade, are today's schema: the catalogue recorded
    // from the scripts and upgrade of the first version.
    void accountSet_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("fromOldScript");
        for (const QString &e : testdb::engines()) {
            QTest::newRow(qPrintable(e + QStringLiteral(" new"))) << e << false;
            QTest::newRow(qPrintable(e + QStringLiteral(" upgraded"))) << e << true;
        }
    }
    void accountSet()
    {
        QFETCH(QString, engine);
        QFETCH(bool, fromOldScript);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        // The upgraded case runs the old script and then the upgrade on the same connection, and
        // both cases must match the same recorded catalogue.
        if (fromOldScript) {
            db->execScript(readText(engineFile(engine, QStringLiteral("v1.sql"))));
            TDM_Main::UpgradeSchema(*db);
        } else {
            Schema::createAccountSet(*db);
        }
        // Empty lines, such as a trailing newline, are skipped so they do not count as missing
        // entries.
        const QStringList expected = readText(engineFile(engine, QStringLiteral("catalogue.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        compareLines(sameTables(catalogue(*db), expected), expected);
    }

    // Every table of the description exists with its columns in a new account set, and the kinds
    // the description gives are the ones the engine stores.
    void description_data() { testdb::addEngines(); }
    void description()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        // Column count, order and names must match SchemaDef, names compared case-insensitively.
        // Text columns must report their declared length and all other kinds -1.
        for (const SchemaDef::Table &t : SchemaDef::tables()) {
            QVERIFY2(db->tableExists(t.name), qPrintable(t.name));
            const QStringList cols = db->columnsOf(t.name);
            QCOMPARE(cols.size(), t.columns.size());
            for (int i = 0; i < cols.size(); ++i) {
                QCOMPARE(cols[i].toLower(), t.columns[i].name.toLower());
                const SchemaDef::Column &c = t.columns[i];
                if (c.kind != SchemaDef::Kind::Stamp) // a text on SQLite
                    QCOMPARE(db->columnLength(t.name, c.name), c.kind == SchemaDef::Kind::Text ? c.length : -1);
            }
        }
        // The lookups ignore case: "balance", "money" and "shouldpay" are found. length returns -1
        // both for a column that is not text and for an unknown one.
        QVERIFY(SchemaDef::table(QStringLiteral("balance")));
        QVERIFY(!SchemaDef::table(QStringLiteral("NoSuchTable")));
        QCOMPARE(SchemaDef::column(QStringLiteral("Balance"), QStringLiteral("money"))->kind, SchemaDef::Kind::Money);
        QCOMPARE(SchemaDef::column(QStringLiteral("Balance"), QStringLiteral("BalanceDate"))->kind, SchemaDef::Kind::Date);
        QCOMPARE(SchemaDef::length(QStringLiteral("Balance"), QStringLiteral("Title")), 120);
        QCOMPARE(SchemaDef::length(QStringLiteral("Balance"), QStringLiteral("Money")), -1);
        QCOMPARE(SchemaDef::length(QStringLiteral("Balance"), QStringLiteral("NoSuchColumn")), -1);
        QVERIFY(SchemaDef::isMoneyColumn(QStringLiteral("TotalBalance")));
        QVERIFY(SchemaDef::isMoneyColumn(QStringLiteral("shouldpay")));
        QVERIFY(!SchemaDef::isMoneyColumn(QStringLiteral("Title")));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
