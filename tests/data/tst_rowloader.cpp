// RowLoader: every row reaches the table however the rows fall into statements (SQLite: many rows per
// statement, the last taking the rest; PostgreSQL: COPY), with NULLs, texts needing escapes, exact
// money and bytes; a SQLite load that gets fewer rows than it was told of fails.

#include "Database.h"
#include "RowLoader.h"
#include "TestDb.h"

#include <QTest>

namespace {

struct Row {
    std::optional<qint64> number;
    QByteArray text;
    Money money;
    QByteArray bytes;
};

Row rowAt(int i)
{
    Row r;
    if (i % 5 != 0)
        r.number = qint64(i) * 7;
    r.text = QStringLiteral("第%1行\t\\ \"引号\"\n尾").arg(i).toUtf8();
    r.money = Money::fromRaw(qint64(i) * 10001 - 5000);
    r.bytes = QByteArray("\x00\xff", 2) + char(i % 256);
    return r;
}

// A table of every kind of cell, made in the caller's transaction (as a restore makes its tables).
void createTable(const Database &db)
{
    const SqlDialect &sql = db.sql();
    db.exec(QStringLiteral("CREATE TABLE LoadTest (%1, N integer, S varchar(60), M %2, B %3)")
                .arg(sql.identityColumn(QStringLiteral("K")), sql.moneyColumnType(), sql.blobColumnType()));
}

void load(const Database &db, int rows, qint64 announced)
{
    RowLoader loader(db, QStringLiteral("LoadTest"), {QStringLiteral("K"), QStringLiteral("N"), QStringLiteral("S"),
                                                      QStringLiteral("M"), QStringLiteral("B")},
                     announced);
    for (int i = 0; i < rows; ++i) {
        const Row r = rowAt(i);
        loader.addInteger(i + 1);
        if (r.number)
            loader.addInteger(*r.number);
        else
            loader.addNull();
        loader.addText(r.text);
        loader.addMoney(r.money);
        loader.addBytes(r.bytes);
        loader.endRow();
    }
    loader.finish();
}

} // namespace

class TestRowLoader : public QObject {
    Q_OBJECT
private slots:
    void everyRowArrives_data();
    void everyRowArrives();
    void fewerRowsThanAnnounced();
};

void TestRowLoader::everyRowArrives_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("announced"); // -1: not known
    for (const QString &e : testdb::engines()) {
        auto row = [&](const char *name, int rows, qint64 announced) {
            QTest::newRow(qPrintable(e + QLatin1Char('-') + QLatin1String(name))) << e << rows << announced;
        };
        row("none", 0, 0);
        row("one", 1, 1);
        row("one-statement-less-one", 255, 255);
        row("one-statement", 256, 256);
        row("one-statement-and-one", 257, 257);
        row("several-and-rest", 600, 600);
        row("not-known", 300, -1);
        row("more-than-told", 600, 300);
    }
}

void TestRowLoader::everyRowArrives()
{
    QFETCH(QString, engine);
    QFETCH(int, rows);
    QFETCH(qint64, announced);
    testdb::EmptyDb empty(engine);
    const auto db = empty.connect();
    {
        Database::Transaction tx(*db);
        createTable(*db);
        load(*db, rows, announced);
        tx.commit();
    }
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM LoadTest")).toInt(), rows);
    qint64 numbers = 0;
    Money money;
    for (int i = 0; i < rows; ++i) {
        numbers += rowAt(i).number.value_or(0);
        money += rowAt(i).money;
    }
    QCOMPARE(db->scalar(QStringLiteral("SELECT COALESCE(SUM(N), 0) FROM LoadTest")).toLongLong(), numbers);
    QCOMPARE(db->money(db->scalar(QStringLiteral("SELECT SUM(M) FROM LoadTest"))), money);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM LoadTest WHERE N IS NULL")).toInt(), (rows + 4) / 5);
    for (int i : {0, rows / 2, rows - 1}) {
        if (i < 0 || i >= rows)
            continue;
        QSqlQuery q = db->exec(QStringLiteral("SELECT S, B FROM LoadTest WHERE K = ?"), {i + 1});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString::fromUtf8(rowAt(i).text));
        QCOMPARE(q.value(1).toByteArray(), rowAt(i).bytes);
    }
}

// Rows announced that never come leave the statement unrun: the load fails rather than stopping short.
void TestRowLoader::fewerRowsThanAnnounced()
{
    testdb::EmptyDb empty(QStringLiteral("sqlite"));
    const auto db = empty.connect();
    Database::Transaction tx(*db);
    createTable(*db);
    QVERIFY_THROWS_EXCEPTION(DbError, load(*db, 10, 20));
}

QTEST_GUILESS_MAIN(TestRowLoader)
#include "tst_rowloader.moc"
