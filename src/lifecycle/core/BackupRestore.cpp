// Backup::verify and Backup::restore: every part checked first, then a new set built in one transaction.

#include "Backup.h"

#include "BackupArchive.h"
#include "BalanceRecalc.h"
#include "Database.h"
#include "NewSetTarget.h"
#include "RowLoader.h"
#include "Schema.h"
#include "SetCatalogue.h"
#include "StatMonthSums.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <filesystem>

#include <unistd.h>

namespace Backup {

namespace {

// Rows between the progress calls that tick makes. With 25000 rows, tick reports at 10000 and
// 20000 only; add and the final call in restore report the rest.
constexpr qint64 ProgressEvery = 10000;

// Every failure in verify and restore, cancellation included, is this exception. A restore that
// stops midway therefore leaves through the destructors of its scope objects, NewSetTarget among
// them, which removes what it made unless keep() was reached.
[[noreturn]] void refuse(const QString &message)
{
    throw DbError(message);
}

// A progress count shared by checking and restoring. The caller may preset done and total. When
// the callback returns false, the given message is thrown, so cancelling unwinds like any other
// failure. An empty callback is never called.
struct Counter {
    const Progress &progress;
    qint64 done = 0, total = 0;
    void tick(const QString &stopped)
    {
        // done is raised before the modulo, so the 10000th row is the first one reported.
        if (++done % ProgressEvery == 0 && progress && !progress(done, total))
            refuse(stopped);
    }
    void add(qint64 rows, const QString &stopped)
    {
        // Used by verify once per part, after the whole part has been counted. It always reports,
        // whatever ProgressEvery is.
        done += rows;
        if (progress && !progress(done, total))
            refuse(stopped);
    }
};

// Accepts a format version up to FormatVersion and a schema version from 1 up to Schema::Version.
// A schema version of 0 or below can only come from a manifest that lacks the value or holds a
// broken one.
void checkVersions(const BackupFormat::Manifest &m)
{
    if (m.formatVersion > BackupFormat::FormatVersion)
        refuse(QStringLiteral("备份文件的格式版本为 %1，本程序只能读取 %2 及以前的版本，请先升级程序")
                   .arg(m.formatVersion).arg(BackupFormat::FormatVersion));
    if (m.schemaVersion > Schema::Version)
        refuse(QStringLiteral("备份文件的数据版本为 %1，本程序的数据版本为 %2，请先升级程序后再恢复")
                   .arg(m.schemaVersion).arg(Schema::Version));
    if (m.schemaVersion < 1)
        refuse(QStringLiteral("备份文件的清单已损坏"));
}

// Target columns by lower-case name.
struct TargetColumn {
    QString name;
    // Taken from the target's declared type, not the backup's, so a cell is parsed as the new set
    // keeps it.
    BackupFormat::Kind kind;
    bool key;
};

// targetTables must be filled before restoreTable is called; restore fills it from the new set's
// catalogue.
struct Restorer {
    const Database &db;
    BackupArchiveReader &archive;
    Counter &counter;
    QHash<QString, QString> targetTables; // lower case -> as the target spells it

    void restoreTable(const BackupFormat::TablePart &t);
};

// Tables and columns are matched by lower-case name, so a backup column "AMOUNT" loads into a
// target column "Amount". Any backup table or column that the target lacks stops the restore.
// Target columns absent from the backup are not named to the loader.
void Restorer::restoreTable(const BackupFormat::TablePart &t)
{
    const QString table = targetTables.value(t.name.toLower());
    if (table.isEmpty())
        refuse(QStringLiteral("备份文件中的表 %1 在本程序的帐套中不存在").arg(t.name));
    QHash<QString, TargetColumn> target;
    QString keyColumn;
    for (const SetCatalogue::Column &c : SetCatalogue::columns(db, table)) {
        target.insert(c.name.toLower(), {c.name, BackupFormat::kindOf(c.type), c.key});
        // If several columns are keys, the last one listed wins.
        if (c.key)
            keyColumn = c.name;
    }
    QStringList names;
    QVector<BackupFormat::Kind> kinds;
    for (const BackupFormat::Column &c : t.columns) {
        const auto it = target.constFind(c.name.toLower());
        if (it == target.constEnd())
            refuse(QStringLiteral("备份文件中的列 %1.%2 在本程序的帐套中不存在").arg(t.name, c.name));
        names << it->name;
        kinds << it->kind;
    }
    // The seed rows of the new set give way to the rows of the backup.
    db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    RowLoader loader(db, table, names, t.rows);
    archive.openPart(t.part);
    QByteArrayView rest;
    qint64 lineNo = 0;
    // Each line is one row. lineNo counts from 1 for the messages.
    while (archive.nextLine(&rest)) {
        ++lineNo;
        qsizetype from = 0;
        // A row of n cells must hold exactly n-1 tabs. Raw tabs in cell text are written as \t, so
        // every real tab is a separator. Example with 3 columns, "1\tab\t\N": tabs at 1 and 4, and
        // the last cell runs from 5 to the end. A missing tab fails before the last cell, and an
        // extra tab fails at the last one.
        for (int i = 0; i < kinds.size(); ++i) {
            qsizetype tab = rest.indexOf('\t', from);
            const bool last = i + 1 == kinds.size();
            if ((tab < 0) != last)
                refuse(QStringLiteral("备份文件已损坏：%1 第 %2 行").arg(t.name).arg(lineNo));
            if (last)
                tab = rest.size();
            if (!BackupFormat::loadCell(rest.sliced(from, tab - from), kinds.at(i), loader))
                refuse(QStringLiteral("备份文件已损坏：%1 第 %2 行的 %3").arg(t.name).arg(lineNo).arg(names.at(i)));
            from = tab + 1;
        }
        loader.endRow();
        counter.tick(QStringLiteral("恢复已取消"));
    }
    loader.finish();
    archive.closePart();
    // Example: the source handed out keys up to 120, but rows were deleted and MAX is 95, so the
    // floor is 120. On an empty table MAX is NULL, which toLongLong turns into 0, and the floor
    // becomes lastKey.
    if (!keyColumn.isEmpty()) {
        // New keys continue past every key the source handed out, also those of deleted rows.
        const qint64 largest = db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyColumn, table)).toLongLong();
        const qint64 floor = std::max(largest, t.lastKey);
        for (const QString &s : db.sql().keyFloorStatements(table, keyColumn))
            db.exec(s, {floor});
    }
}

// Returns the absolute file path for SQLite and an empty string for PostgreSQL. restore reads the
// empty string as "not built in a file".
QString sqliteFile(const QString &connStr)
{
    if (NewSetTarget::isPostgres(connStr))
        return QString();
    return QFileInfo(Database::parseConnectionString(connStr).value(QStringLiteral("database"))).absoluteFilePath();
}

} // namespace

// Reads every part once and compares its line count, uncompressed size and SHA-256 with the
// manifest. Cells are not parsed here, so a malformed cell is found only by restore. Progress runs
// from 0 to totalRows.
BackupFormat::Manifest verify(const QString &file, const Progress &progress)
{
    BackupArchiveReader archive(file);
    if (!archive.hasPart(BackupFormat::ManifestName))
        refuse(QStringLiteral("这不是本程序的备份文件：") + file);
    BackupFormat::Manifest m;
    QString why;
    if (!BackupFormat::Manifest::fromJson(archive.readAll(BackupFormat::ManifestName), m, &why))
        refuse(why);
    checkVersions(m);
    Counter counter{progress};
    counter.total = m.totalRows();
    for (const BackupFormat::TablePart &t : m.tables) {
        if (!archive.hasPart(t.part))
            refuse(QStringLiteral("备份文件不完整，缺少表 %1 的数据").arg(t.name));
        archive.openPart(t.part);
        const qint64 rows = archive.countLines();
        counter.add(rows, QStringLiteral("检查已取消"));
        const bool intact = rows == t.rows && archive.bytesRead() == t.bytes && archive.sha256() == t.sha256;
        archive.closePart();
        if (!intact)
            refuse(QStringLiteral("备份文件已损坏：表 %1 的数据与校验值不符").arg(t.name));
    }
    return m;
}

Restored restore(const QString &file, const QString &targetConn, const Progress &progress)
{
    // Checking reads the file once, restoring once more: progress counts both.
    Counter counter{progress};
    // The doubled total makes checking fill the first half. For 30000 rows, verify reports up to
    // 30000 of 60000, and restoring continues from 30000.
    const BackupFormat::Manifest m = verify(file, [&](qint64 done, qint64 total) {
        return !progress || progress(done, 2 * total);
    });
    counter.total = 2 * m.totalRows();
    counter.done = m.totalRows();

    // A SQLite set is built under a temporary name and takes its own name only when complete.
    const QString finalFile = sqliteFile(targetConn);
    QString conn = targetConn;
    QString building;
    // An existing target file is never overwritten. A leftover ".restoring" file from an earlier
    // attempt is removed, and the connection is pointed at the temporary name.
    if (!finalFile.isEmpty()) {
        if (QFileInfo::exists(finalFile))
            refuse(QStringLiteral("目标文件已存在，不能恢复到其中：") + finalFile);
        building = finalFile + QStringLiteral(".restoring");
        QFile::remove(building);
        conn = NewSetTarget::sqliteConnection(building);
    }
    // target lives outside the inner block, so its destructor runs after db has closed. keep() is
    // reached only after the rename, so any refusal before it removes the temporary file, the new
    // folders or the new database.
    NewSetTarget target;
    Restored out;
    {
        Database db;
        QString why;
        if (!target.open(db, conn, &why))
            refuse(QStringLiteral("无法连接目标数据库：") + why);
        // Any Account table means the target already holds a set.
        if (db.tableExists(QStringLiteral("Account")))
            refuse(QStringLiteral("目标数据库中已有帐套，不能恢复到其中"));
        if (!building.isEmpty()) { // a file of its own, removed when the restore fails
            for (const QString &s : db.sql().bulkLoadStatements())
                db.exec(s);
        }
        const RowLoader::MemoryLimit memory(db);
        // Everything from creating the schema to recalculating balances commits together at the
        // end of this block.
        Database::Transaction tx(db);
        Schema::createAccountSet(db);
        // The journal's triggers and the secondary indexes wait until every row is in.
        for (const QString &s : RowLoader::suspendStatements(db))
            db.exec(s);
        BackupArchiveReader archive(file);
        Restorer r{db, archive, counter};
        for (const QString &t : SetCatalogue::tables(db))
            r.targetTables.insert(t.toLower(), t);
        // Tables skipped here count in neither out.rows nor out.tables. out.rows adds the
        // manifest's count, which verify has already matched against the lines.
        for (const BackupFormat::TablePart &t : m.tables) {
            if (isDerived(t.name))
                continue;
            r.restoreTable(t);
            out.rows += t.rows;
            ++out.tables;
        }
        // Triggers and indexes come back before the sums and balances are rebuilt from the loaded
        // rows.
        for (const QString &s : RowLoader::resumeStatements(db))
            db.exec(s);
        BalanceRecalc::rebuildMonthSums(db);
        StatMonthSums::rebuild(db);
        out.balancesCorrected = BalanceRecalc::recalcAll(db, QDate()).rowsWritten;
        tx.commit();
    }
    // The file is flushed to disk with fsync before the rename, and the returned connection names
    // the final file.
    if (!finalFile.isEmpty()) {
        // Written without syncs on the way: on the disk before it takes its name.
        QFile built(building);
        if (!built.open(QIODevice::ReadWrite) || ::fsync(built.handle()) != 0)
            refuse(QStringLiteral("无法保存帐套文件：") + finalFile);
        built.close();
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(building).toStdString(), QFile::encodeName(finalFile).toStdString(), ec);
        if (ec)
            refuse(QStringLiteral("无法保存帐套文件：%1（%2）").arg(finalFile, QString::fromLocal8Bit(ec.message().c_str())));
        conn = NewSetTarget::sqliteConnection(finalFile);
    }
    target.keep();
    out.connection = conn;
    out.accountSet = m.accountSet;
    if (progress)
        progress(counter.total, counter.total);
    return out;
}

// Writes a backup into a temporary folder, which QTemporaryDir removes on return, and restores
// from it. Example with N = 30000 rows: writing reports up to 30000 of 90000. restore is given
// 60000 as its total, so checking maps to 30000–60000 and loading to 60000–90000.
Restored copy(const QString &connStr, const QString &targetConn, const QString &setName, const Progress &progress)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        refuse(QStringLiteral("无法创建临时文件夹：") + dir.errorString());
    const QString file = dir.filePath(QStringLiteral("copy.") + BackupFormat::Suffix);
    // Writing counts for a third of the work, checking and restoring for the rest.
    write(connStr, file, setName, [&](qint64 done, qint64 total) { return !progress || progress(done, 3 * total); });
    return restore(file, targetConn, [&](qint64 done, qint64 total) {
        return !progress || progress(total / 2 + done, total / 2 * 3);
    });
}

} // namespace Backup
