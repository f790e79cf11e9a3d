// Backup file and restore into a new set: round trip across the engines with every table compared,
// damaged and foreign files refused with nothing created, key generators continuing after a restore.

#include "Backup.h"
#include "BalanceOracle.h"
#include "BalanceRecalc.h"
#include "ChangeLog.h"
#include "ClosedPeriod.h"
#include "SetCatalogue.h"
#include "TestAccountSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>

namespace {

// 10^13 with four decimals: the largest amounts the program stores.
const Money Huge = Money::fromRaw(Q_INT64_C(100000000000001234));
// Serves as account name and entry title. It mixes quotes, backslashes, a tab, a newline, a
// carriage return, backslash sequences kept as plain text, an emoji and accented letters.
// roundTrip compares it cell for cell after two restores, so any escaping the backup does must
// come back exactly.
const QString Tricky = QStringLiteral("引号\"'与\\反斜杠\t制表\n换行\r回车 \\N \\x41 😀 Ünïcødé");
// A note's picture as the notes keep it: RTF with the picture's bytes in hexadecimal.
const QString PictureNote = QStringLiteral("{\\rtf1 图片{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452}}");

// The rows of every table of a set, each row as text, sorted: equal dumps are equal sets.
QMap<QString, QStringList> dump(const Database &db)
{
    // Keys are lower-cased table names, so dumps from engines that report names in a different
    // case still line up. roundTrip compares the key lists first, then the rows table by table.
    QMap<QString, QStringList> out;
    // Tables come from SetCatalogue rather than a fixed list, so a table added to a set is dumped
    // as well.
    for (const QString &table : SetCatalogue::tables(db)) {
        QStringList rows;
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1").arg(table));
        while (q.next()) {
            QStringList cells;
            // A NULL cell becomes the text "<NULL>" so it stays distinct from an empty string.
            // Cells are joined with "|" into one text per row.
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("<NULL>") : q.value(i).toString());
            rows << cells.join(QStringLiteral("|"));
        }
        // Sorting removes any dependence on the order an engine returns rows in, so two sets
        // holding the same rows give equal lists.
        rows.sort();
        out.insert(table.toLower(), rows);
    }
    return out;
}

// Inserts a type-1 entry with plain SQL, bypassing the stores, so no running balances are written
// for it. It returns the BalanceID the engine generated. fill passes a null QDate once, and
// roundTrip expects exactly one row with a NULL BalanceDate after restore.
qint64 addEntry(const Database &db, const QDate &date, Money money, const QString &title, int account)
{
    return db.insert(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID, Title) VALUES (?, 1, ?, ?, ?)"),
                     {db.toDb(date), db.toDb(money), account, title}, QStringLiteral("BalanceID"));
}

// A set with something in every kind of column and table the backup must carry.
void fill(const Database &db)
{
    // Everything fill writes goes into one transaction, which is committed only after the
    // recalculation at the end.
    Database::Transaction tx(db);
    // The single account carries Tricky as its name and Huge as its opening money, so the extremes
    // reach Account as well as Balance.
    const qint64 account = db.insert(QStringLiteral("INSERT INTO Account (AccountName, Money, StartDate) VALUES (?, ?, ?)"),
                                     {Tricky, db.toDb(Huge), db.toDb(QDate(2024, 1, 1))}, QStringLiteral("AccountID"));
    addEntry(db, QDate(), Money::fromRaw(5), QStringLiteral("未记日期"), int(account));
    addEntry(db, QDate(2024, 3, 1), Huge, Tricky, int(account));
    addEntry(db, QDate(2024, 3, 2), Money::fromRaw(-12345), QStringLiteral("负数"), int(account));
    // The last entry is inserted and then deleted, so the key generator stands one past the
    // largest surviving key. keysContinue expects the next key to follow the generator, not the
    // largest stored row.
    const qint64 last = addEntry(db, QDate(2024, 3, 3), Money::fromUnits(1), QStringLiteral("删掉的"), int(account));
    db.exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {last}); // its key is never given again
    db.exec(QStringLiteral("INSERT INTO NoteMain (Subject, Content) VALUES (?, ?)"), {QStringLiteral("图片"), PictureNote});
    db.exec(QStringLiteral("INSERT INTO UserInfo (UserName, LoginName, BalanceEditRight) VALUES (?, ?, 1)"),
            {QStringLiteral("出纳"), QStringLiteral("cashier")});
    const qint64 batch = db.insert(QStringLiteral("INSERT INTO ImportBatch (FileName, RowCount) VALUES (?, 1)"),
                                   {QStringLiteral("a.xlsx")}, QStringLiteral("BatchID"));
    // The batch is linked to the fixed BalanceID 1 rather than to a key returned above.
    db.exec(QStringLiteral("INSERT INTO ImportBatchEntry (BatchID, BalanceID) VALUES (?, 1)"), {batch});
    // The UPDATE has no WHERE clause, so it changes every row BalanceCustomField already holds. If
    // the table is empty, nothing is written.
    db.exec(QStringLiteral("UPDATE BalanceCustomField SET FieldName1 = ?"), {QStringLiteral("自定义")});
    ChangeLog::record(db, QStringLiteral("Balance"), QStringLiteral("1"), ChangeLog::Inserted, QString(), QStringLiteral("{\"a\":1}"));
    // The closed period is stored as text in the system config. roundTrip reads it back through
    // ClosedPeriod::read and expects the QDate 2023-12-31.
    TDM_Main::WriteSysConfig(db, ClosedPeriod::Group, ClosedPeriod::Item, QStringLiteral("2023-12-31"));
    // The raw inserts above wrote no balances. Recalculating before the commit makes the file
    // carry stored balances that agree with the sums, which is why roundTrip expects
    // balancesCorrected to be 0.
    BalanceRecalc::recalcAll(db, QDate());
    tx.commit();
}

QString sqliteConn(const QString &file)
{
    // The SQLite file named here need not exist yet. damagedRefused uses a path in a missing
    // folder to check that a failed restore creates nothing.
    return QStringLiteral("Driver=QSQLITE;Database=") + file;
}

// Rewrites a zip, letting `edit` change or drop (return false) each entry.
void rewrite(const QString &from, const QString &to, const std::function<bool(const QString &, QByteArray &)> &edit)
{
    // Copies each entry of one zip into a new zip under the same name. edit may change the bytes
    // in place before they are written, or return false to leave the entry out.
    QuaZip in(from);
    QVERIFY(in.open(QuaZip::mdUnzip));
    QuaZip out(to);
    QVERIFY(out.open(QuaZip::mdCreate));
    // goToFirstFile and goToNextFile return false once no entry is left, which ends the loop. An
    // empty source gives an empty output zip.
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
        const QString name = in.getCurrentFileName();
        QuaZipFile f(&in);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray data = f.readAll();
        f.close();
        // The entry's data is read in full before edit decides, so edit sees the whole part and
        // can alter any byte of it.
        if (!edit(name, data))
            continue;
        QuaZipFile o(&out);
        QVERIFY(o.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        o.write(data);
        o.close();
    }
    // Closing the output finishes the archive, so the damaged copy can be opened as a zip like the
    // original.
    out.close();
}

// A filled SQLite set and its backup file in a temporary folder.
struct Backed {
    // Members are initialised in declaration order, so dir exists before file builds its path
    // inside it.
    QTemporaryDir dir;
    testdb::AccountSetDb source{QStringLiteral("sqlite")};
    QString file = dir.filePath(QStringLiteral("b.radoda-backup"));
    // prepare runs after fill and before the backup is written, so it decides what the file
    // captures. Tests use it to break balances, rewrite a date or add a table.
    explicit Backed(const std::function<void(const Database &)> &prepare = {})
    {
        fill(source.db());
        if (prepare)
            prepare(source.db());
        // The third argument is the set name stored in the file; roundTrip shows it returning as
        // Restored::accountSet. Here it is left empty.
        Backup::write(source.db().connectionString(), file, QString());
    }
    // The target of the engine: a new file in the folder, or the empty PostgreSQL schema.
    QString target(const QString &engine, const testdb::EmptyDb &pg) const
    {
        // Any engine other than "pg" gets a new SQLite file n.db in the folder. For pg, the
        // caller's EmptyDb supplies the schema, so the caller must keep it alive during the
        // restore.
        return engine == QLatin1String("pg") ? pg.connStr() : sqliteConn(dir.filePath(QStringLiteral("n.db")));
    }
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void keysContinue_data() { testdb::addEngines(); }
    void keysContinue();
    void storedBalancesChecked_data() { testdb::addEngines(); }
    void storedBalancesChecked();
    void dateCells_data();
    void dateCells();
    void damagedRefused_data();
    void damagedRefused();
    void occupiedTargetRefused_data() { testdb::addEngines(); }
    void occupiedTargetRefused();
    void laterTablesCome();
    void interruptedBackupLeavesNoFile();
};

void TestBackup::roundTrip_data()
{
    QTest::addColumn<QString>("middle");
    // One row per engine. The row name spells the path the data takes: SQLite, then that engine,
    // then SQLite again.
    for (const QString &e : testdb::engines())
        QTest::newRow(qPrintable(QStringLiteral("sqlite-%1-sqlite").arg(e))) << e;
}

// SQLite -> file -> middle engine -> file -> SQLite: every table equal row for row.
void TestBackup::roundTrip()
{
    QFETCH(QString, middle);
    QTemporaryDir dir;
    testdb::AccountSetDb source(QStringLiteral("sqlite"));
    fill(source.db());
    const QString first = dir.filePath(QStringLiteral("first.radoda-backup"));
    const Backup::Written w = Backup::write(source.db().connectionString(), first, QStringLiteral("总公司"));
    // The hash and size reported by write must describe the finished file. The check at 424
    // confirms no temporary is left after a successful write.
    QCOMPARE(w.sha256, Backup::fileSha256(first));
    QCOMPARE(w.bytes, QFileInfo(first).size());
    QVERIFY(!QFileInfo::exists(first + QStringLiteral(".partial")));

    testdb::EmptyDb between(middle);
    // The middle target is either the empty PostgreSQL schema or a new SQLite file m.db;
    // r1.connection then names the restored set.
    const Backup::Restored r1 = Backup::restore(first, middle == QLatin1String("pg") ? between.connStr()
                                                                                      : sqliteConn(dir.filePath(QStringLiteral("m.db"))));
    QCOMPARE(r1.accountSet, QStringLiteral("总公司"));
    // Zero because fill recalculated before the backup, so the stored balances already matched the
    // sums.
    QCOMPARE(r1.balancesCorrected, 0);
    {
        Database m;
        QVERIFY(m.open(r1.connection));
        QCOMPARE(m.money(m.scalar(QStringLiteral("SELECT Money FROM Account"))), Huge);
        QCOMPARE(m.scalar(QStringLiteral("SELECT AccountName FROM Account")).toString(), Tricky);
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(*) FROM Balance WHERE BalanceDate IS NULL")).toInt(), 1);
        QCOMPARE(m.scalar(QStringLiteral("SELECT Content FROM NoteMain")).toString(), PictureNote);
        QCOMPARE(ClosedPeriod::read(m), QDate(2023, 12, 31));
        QCOMPARE(testdb::balanceMismatch(m), QString()); // the middle engine keeps every balance exact
    }
    const QString second = dir.filePath(QStringLiteral("second.radoda-backup"));
    Backup::write(r1.connection, second, QStringLiteral("总公司"));
    // The second hop goes from the middle engine back to SQLite, so every value passes through
    // both engines and two files.
    const Backup::Restored r2 = Backup::restore(second, sqliteConn(dir.filePath(QStringLiteral("last.db"))));
    Database last;
    QVERIFY(last.open(r2.connection));
    // Compares the original set with the twice-restored one, so a change introduced by either
    // engine or either file shows up as a differing row.
    const auto before = dump(source.db());
    const auto after = dump(last);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
}

// A new entry gets a key past every restored one, also past the key of a deleted last entry.
void TestBackup::keysContinue()
{
    QFETCH(QString, engine);
    Backed b;
    // Reads SQLite's key generator rather than MAX(BalanceID). It still counts the deleted last
    // entry, so with four entries inserted and the fourth deleted, it holds the deleted key and
    // the new entry must get the key after it.
    const qint64 handedOut = b.source.db().scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Balance'")).toLongLong();
    testdb::EmptyDb target(engine);
    const Backup::Restored r = Backup::restore(b.file, b.target(engine, target));
    Database db;
    QVERIFY(db.open(r.connection));
    QCOMPARE(addEntry(db, QDate(2024, 4, 1), Money::fromUnits(2), QStringLiteral("新的"), 1), handedOut + 1);
    const qint64 logKey = db.insert(QStringLiteral("INSERT INTO ChangeLog (TableName, RecordKey, Action) VALUES (?, ?, ?)"),
                                    {QStringLiteral("Balance"), QStringLiteral("9"), ChangeLog::Inserted}, QStringLiteral("LogID"));
    // fill recorded one ChangeLog row before the backup. A key above 1 shows the log's generator
    // also continued past the restored rows.
    QVERIFY(logKey > 1);
}

// Stored running balances that disagree with the sums are rebuilt on restore; the monthly sums too.
void TestBackup::storedBalancesChecked()
{
    QFETCH(QString, engine);
    Backed b([](const Database &db) {
        // Zeroes every stored running balance and removes the monthly sums, so the file carries
        // figures the restore has to rebuild.
        db.exec(QStringLiteral("UPDATE Balance SET TotalBalance = 0, AccountBalance = 0"));
        db.exec(QStringLiteral("DELETE FROM BalanceMonthSum"));
    });
    testdb::EmptyDb target(engine);
    const Backup::Restored r = Backup::restore(b.file, b.target(engine, target));
    QVERIFY(r.balancesCorrected > 0);
    Database db;
    QVERIFY(db.open(r.connection));
    QCOMPARE(testdb::balanceMismatch(db), QString());
    // Raw units are ten-thousandths. The sum is 0.0005 + 10000000000000.1234 - 1.2345 =
    // 9999999999998.8894; the deleted one-unit entry is not counted.
    const Money expected = Money::fromRaw(5) + Huge - Money::fromRaw(12345);
    QCOMPARE(db.money(db.scalar(QStringLiteral("SELECT SUM(Total) FROM BalanceMonthSum"))), expected);
    // A second recalculation writes no rows, showing the restore left nothing for it to correct.
    QCOMPARE(BalanceRecalc::recalcAll(db, QDate()).rowsWritten, 0);
}

void TestBackup::dateCells_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("kept");     // the date text a SQLite set kept (also one written by hand)
    QTest::addColumn<QString>("restored"); // as the restored set keeps it; "-" refused
    for (const QString &e : testdb::engines()) {
        // A SQLite set keeps date texts as they are; a server parses them into its timestamps.
        const bool server = e == QLatin1String("pg");
        auto row = [&](const char *name, const QString &kept, const QString &parsed) {
            QTest::newRow(qPrintable(e + QLatin1Char('-') + QLatin1String(name))) << e << kept << (server ? parsed : kept);
        };
        // row() passes kept as the expected value for SQLite, so the refused cases marked "-" only
        // apply to the server engine.
        row("date", QStringLiteral("2024-02-29"), QStringLiteral("2024-02-29"));
        row("time", QStringLiteral("2024-02-29 13:05:09"), QStringLiteral("2024-02-29 13:05:09"));
        row("iso-t", QStringLiteral("2024-02-29T13:05:09"), QStringLiteral("2024-02-29 13:05:09"));
        row("milliseconds", QStringLiteral("2024-02-29 13:05:09.250"), QStringLiteral("2024-02-29 13:05:09"));
        row("midnight", QStringLiteral("2024-02-29 00:00:00"), QStringLiteral("2024-02-29"));
        row("no-such-day", QStringLiteral("2023-02-29"), QStringLiteral("-"));
        row("no-such-hour", QStringLiteral("2024-02-29 24:00:00"), QStringLiteral("-"));
    }
}

// Date cells come back as the target keeps dates, whatever shape the source kept; a date that is
// none is refused by a server and nothing is made.
void TestBackup::dateCells()
{
    QFETCH(QString, engine);
    QFETCH(QString, kept);
    QFETCH(QString, restored);
    // Overwrites the date of the entry with key 2 with raw text before the backup, so the file
    // carries exactly the shape under test.
    Backed b([&](const Database &db) { db.exec(QStringLiteral("UPDATE Balance SET BalanceDate = ? WHERE BalanceID = 2"), {kept}); });
    testdb::EmptyDb target(engine);
    const QString conn = b.target(engine, target);
    // A "-" row expects the restore to throw, then checks that the target schema still has no
    // tables.
    if (restored == QLatin1String("-")) {
        try {
            Backup::restore(b.file, conn);
            QFAIL("a date that is none was restored");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("备份文件已损坏：Balance 第 2 行的 ")), qPrintable(e.message()));
        }
        const auto db = target.connect();
        QVERIFY(SetCatalogue::tables(*db).isEmpty());
        return;
    }
    const Backup::Restored r = Backup::restore(b.file, conn);
    Database db;
    QVERIFY(db.open(r.connection));
    const QVariant v = db.scalar(QStringLiteral("SELECT BalanceDate FROM Balance WHERE BalanceID = 2"));
    // On pg the stored timestamp is turned back into text through dateTime and dateTimeText before
    // comparing. On SQLite the kept text is compared as it is.
    QCOMPARE(engine == QLatin1String("pg") ? Database::dateTimeText(Database::dateTime(v)) : v.toString(), restored);
}

void TestBackup::damagedRefused_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    for (const QString &e : testdb::engines()) {
        auto row = [&](const char *damage, const QString &message) {
            QTest::newRow(qPrintable(e + QLatin1Char('-') + QLatin1String(damage))) << e << QString::fromLatin1(damage) << message;
        };
        row("byte-in-part", QStringLiteral("备份文件已损坏：表 Balance 的数据与校验值不符"));
        row("part-missing", QStringLiteral("备份文件不完整，缺少表 Balance 的数据"));
        // Changing the row count in the manifest is reported with the same message as a changed
        // byte in the part.
        row("manifest-rows", QStringLiteral("备份文件已损坏：表 Balance 的数据与校验值不符"));
        row("manifest-garbled", QStringLiteral("这不是本程序的备份文件"));
        // The expected messages are prefixes: the test checks with startsWith, so details may
        // follow the colon.
        row("no-manifest", QStringLiteral("这不是本程序的备份文件："));
        row("truncated", QStringLiteral("这不是本程序的备份文件，或文件已损坏："));
        // The message names both versions: 99 from the edited manifest, and the program's
        // Schema::Version.
        row("newer-schema", QStringLiteral("备份文件的数据版本为 99，本程序的数据版本为 %1，请先升级程序后再恢复").arg(Schema::Version));
    }
}

// Nothing is created: no file, no temporary file, no tables in the target database.
void TestBackup::damagedRefused()
{
    QFETCH(QString, engine);
    QFETCH(QString, damage);
    QFETCH(QString, message);
    Backed b;
    // References into b keep using its folder and file, which live as long as b does.
    const QTemporaryDir &dir = b.dir;
    const QString &good = b.file;
    const QString bad = dir.filePath(QStringLiteral("bad.radoda-backup"));
    if (damage == QLatin1String("truncated")) {
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QFile t(bad);
        QVERIFY(t.open(QIODevice::WriteOnly));
        // The truncated copy holds the first half of the good file's bytes.
        t.write(f.read(f.size() / 2));
    } else {
        rewrite(good, bad, [&](const QString &name, QByteArray &data) {
            // The Balance part name is matched without regard to case.
            const bool balance = name.compare(QLatin1String("tables/Balance.tsv"), Qt::CaseInsensitive) == 0;
            const bool manifest = name == QLatin1String("manifest.json");
            if (damage == QLatin1String("byte-in-part") && balance)
                data[data.size() / 2] = char(data.at(data.size() / 2) ^ 0x01);
            if (damage == QLatin1String("part-missing") && balance)
                return false;
            if (damage == QLatin1String("no-manifest") && manifest)
                return false;
            if (damage == QLatin1String("manifest-garbled") && manifest)
                data = "{" + data;
            if (damage == QLatin1String("manifest-rows") && manifest)
                data.replace("\"rows\": \"3\"", "\"rows\": \"2\"");
            if (damage == QLatin1String("newer-schema") && manifest)
                data.replace(QByteArrayLiteral("\"schemaVersion\": ") + QByteArray::number(Schema::Version),
                             "\"schemaVersion\": 99");
            return true;
        });
    }
    testdb::EmptyDb target(engine);
    // The folder sub does not exist. The check at 601 shows that a refused restore does not create
    // it.
    const QString file = dir.filePath(QStringLiteral("sub/new.db"));
    const QString conn = engine == QLatin1String("pg") ? target.connStr() : sqliteConn(file);
    try {
        Backup::restore(bad, conn);
        QFAIL("a damaged file was restored");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("sub"))));
    // For PostgreSQL, nothing to do with files shows the failure, so the schema is checked for
    // tables instead.
    if (engine == QLatin1String("pg")) {
        const auto db = target.connect();
        QVERIFY(SetCatalogue::tables(*db).isEmpty());
    }
}

// Restore never writes over a set: an existing file, a database holding a set.
void TestBackup::occupiedTargetRefused()
{
    QFETCH(QString, engine);
    Backed b;
    testdb::AccountSetDb occupied(engine);
    const int entries = occupied.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt();
    // The target is a database that already holds a set. The restore must throw, and the Balance
    // count at 616 must be unchanged.
    QVERIFY_THROWS_EXCEPTION(DbError, Backup::restore(b.file, occupied.db().connectionString()));
    QCOMPARE(occupied.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), entries);
}

// A table the program's upgrade adds later is carried without being named anywhere.
void TestBackup::laterTablesCome()
{
    Backed b([](const Database &db) {
        // A table the program's sets do not have, with an autoincrement key and one row.
        db.exec(QStringLiteral("CREATE TABLE BudgetPlan (PlanID INTEGER PRIMARY KEY AUTOINCREMENT, Note varchar(50))"));
        db.exec(QStringLiteral("INSERT INTO BudgetPlan (Note) VALUES ('预算')"));
    });
    // verify reads the manifest without restoring. The new table is listed with its row count and
    // key column.
    const BackupFormat::Manifest m = Backup::verify(b.file);
    const auto it = std::find_if(m.tables.cbegin(), m.tables.cend(), [](const BackupFormat::TablePart &t) {
        return t.name == QLatin1String("BudgetPlan");
    });
    QVERIFY(it != m.tables.cend());
    QCOMPARE(it->rows, 1);
    QCOMPARE(it->keyColumn, QStringLiteral("PlanID"));
    // This program's sets have no such table: the file is refused, nothing made.
    QVERIFY_THROWS_EXCEPTION(DbError, Backup::restore(b.file, sqliteConn(b.dir.filePath(QStringLiteral("n.db")))));
    // The refused restore leaves no SQLite file behind.
    QVERIFY(!QFileInfo::exists(b.dir.filePath(QStringLiteral("n.db"))));
}

// A stopped backup leaves neither the file nor its temporary; an older file of the name stays.
void TestBackup::interruptedBackupLeavesNoFile()
{
    QTemporaryDir dir;
    testdb::AccountSetDb source(QStringLiteral("sqlite"));
    fill(source.db());
    {
        Database::Transaction tx(source.db());
        // 25000 extra entries give the backup enough progress steps to be stopped part way
        // through.
        for (int i = 0; i < 25000; ++i)
            addEntry(source.db(), QDate(2024, 5, 1), Money::fromUnits(1), QString(), 1);
        tx.commit();
    }
    const QString file = dir.filePath(QStringLiteral("b.radoda-backup"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    QVERIFY_THROWS_EXCEPTION(DbError, Backup::write(source.db().connectionString(), file, QString(),
                                                    [](qint64 done, qint64) { return done < 20000; }));
    // Still the five bytes of "older": the stopped backup left the existing file untouched.
    QCOMPARE(QFileInfo(file).size(), 5);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".partial")));
}

// Runs every private slot; each slot whose name ends in _data supplies the rows for its test.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
