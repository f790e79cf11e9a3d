// Backup::write: one read snapshot of the set, every table streamed into its part.

#include "Backup.h"

#include "BackupArchive.h"
#include "Database.h"
#include "RowLoader.h"
#include "Schema.h"
#include "SetCatalogue.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace Backup {

namespace {

// Rows per FETCH on a cursor. The loop stops at the first batch that returns fewer rows.
constexpr int FetchRows = 5000;
// The row buffer is flushed to the archive once it reaches 1 MiB. The extra 4096 reserved bytes
// leave room for the row that crosses the limit.
constexpr qsizetype FlushBytes = 1 << 20;
constexpr qint64 ProgressEvery = 10000;

// Any dialect other than PostgreSQL is recorded as SQLite.
QString engineName(const Database &db)
{
    return db.dialect() == Dialect::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// Ends the snapshot however the backup ends; it only read.
class Snapshot {
public:
    explicit Snapshot(const Database &db) : m_db(db) { m_db.exec(m_db.sql().readSnapshotStatement()); }
    // A destructor must not throw, and may run during unwinding, so a failing ROLLBACK is only
    // logged.
    ~Snapshot()
    {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &e) {
            qWarning("backup: ending the read snapshot: %s", qPrintable(e.message()));
        }
    }
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

private:
    const Database &m_db;
};

// Removes the temporary file unless the backup completed.
struct TemporaryFile {
    QString path;
    // Set only after the rename has succeeded.
    bool done = false;
    ~TemporaryFile()
    {
        if (!done)
            QFile::remove(path);
    }
};

struct Job {
    const Database &db;
    BackupArchiveWriter &archive;
    const Progress &progress;
    qint64 done = 0, total = 0;
    // Numbers each table's cursor, giving radoda_backup_1, radoda_backup_2 and so on, so no two
    // share a name.
    int cursors = 0;

    void tick()
    {
        if (++done % ProgressEvery == 0 && progress && !progress(done, total))
            throw DbError(QStringLiteral("备份已取消"));
    }
    // Streams the rows of one table into its part.
    void writeRows(BackupFormat::TablePart &t, const QVector<BackupFormat::Kind> &kinds);
};

// With a cursor, rows come in batches of FetchRows. Without one, RowReader is tried first; when it
// is null, the whole select runs once through QSqlQuery. Rows of keyed tables come out in key
// order.
void Job::writeRows(BackupFormat::TablePart &t, const QVector<BackupFormat::Kind> &kinds)
{
    QString select = QStringLiteral("SELECT * FROM %1").arg(t.name); // names from the catalogue
    if (!t.keyColumn.isEmpty())
        select += QStringLiteral(" ORDER BY ") + t.keyColumn;
    const MoneyStorage storage = db.moneyStorage();
    const QString cursor = QStringLiteral("radoda_backup_%1").arg(++cursors);
    const QString declare = db.sql().declareCursor(cursor, select);
    const QString fetch = db.sql().fetchCursor(cursor, FetchRows);
    if (!declare.isEmpty())
        db.exec(declare);
    archive.beginPart(t.part);
    QByteArray buffer;
    buffer.reserve(FlushBytes + 4096);
    const auto endRow = [&] {
        buffer += '\n';
        // t.rows counts the lines actually written, not the COUNT(*) taken in describe.
        ++t.rows;
        if (buffer.size() >= FlushBytes) {
            archive.write(buffer);
            buffer.clear();
        }
        tick();
    };
    // Straight from the engine's own cells where it can, no QVariant per text.
    const std::unique_ptr<RowReader> reader = declare.isEmpty() ? RowReader::open(db, select) : nullptr;
    while (reader && reader->next()) {
        for (int i = 0; i < kinds.size(); ++i)
            BackupFormat::appendCell(buffer, *reader, i, kinds.at(i), storage, i == 0);
        endRow();
    }
    // more starts false when the reader has already read the rows, so this loop then does nothing.
    for (bool more = !reader; more;) {
        QSqlQuery q = db.exec(fetch.isEmpty() ? select : fetch);
        int fetched = 0;
        while (q.next()) {
            ++fetched;
            for (int i = 0; i < kinds.size(); ++i)
                BackupFormat::appendCell(buffer, q.value(i), kinds.at(i), storage, i == 0);
            endRow();
        }
        more = !fetch.isEmpty() && fetched == FetchRows;
    }
    if (!buffer.isEmpty())
        archive.write(buffer);
    // Fills the part's size and hash, which verify later compares.
    archive.endPart(&t.bytes, &t.sha256);
}

// The tables of the set, their columns and keys, read in the snapshot.
BackupFormat::Manifest describe(const Database &db, const QString &setName, qint64 *total)
{
    BackupFormat::Manifest m;
    m.program = QStringLiteral(RADODA_FILE_VERSION);
    m.schemaVersion = Schema::Version;
    m.engine = engineName(db);
    m.accountSet = setName;
    m.created = QDateTime::currentDateTime().toString(Qt::ISODate);
    *total = 0;
    for (const QString &table : SetCatalogue::tables(db)) {
        BackupFormat::TablePart t;
        t.name = table;
        t.part = QStringLiteral("tables/%1.tsv").arg(table);
        for (const SetCatalogue::Column &c : SetCatalogue::columns(db, table)) {
            t.columns.append({c.name, c.type});
            if (c.key)
                t.keyColumn = c.name;
        }
        if (!t.keyColumn.isEmpty())
            t.lastKey = db.scalar(db.sql().lastKeyQuery(table, t.keyColumn)).toLongLong();
        *total += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
        m.tables.append(t);
    }
    return m;
}

} // namespace

// The parts are written first and the manifest last, because each part's rows, size and hash are
// known only after it is written. The snapshot ends when this block closes, before the rename. The
// file takes its name only after it is complete.
Written write(const QString &connStr, const QString &file, const QString &setName, const Progress &progress)
{
    // A connection of its own: nothing else writes through it while the snapshot is open.
    Database db;
    QString why;
    if (!db.open(connStr, &why))
        throw DbError(QStringLiteral("无法连接帐套：") + why);
    const QString target = QFileInfo(file).absoluteFilePath();
    if (QFileInfo(target).isDir())
        throw DbError(QStringLiteral("请选择备份文件，而不是文件夹：") + target);
    TemporaryFile temporary{target + QStringLiteral(".partial")};
    QFile::remove(temporary.path);
    Written out;
    {
        Snapshot snapshot(db);
        qint64 total = 0;
        BackupFormat::Manifest manifest = describe(db, setName, &total);
        BackupArchiveWriter archive(temporary.path);
        Job job{db, archive, progress};
        job.total = total;
        for (BackupFormat::TablePart &t : manifest.tables) {
            QVector<BackupFormat::Kind> kinds;
            for (const BackupFormat::Column &c : t.columns)
                kinds.append(BackupFormat::kindOf(c.type));
            job.writeRows(t, kinds);
            out.rows += t.rows;
        }
        qint64 bytes = 0;
        QString sha;
        archive.beginPart(BackupFormat::ManifestName);
        archive.write(manifest.toJson());
        // The manifest's own size and hash are not recorded anywhere.
        archive.endPart(&bytes, &sha);
        archive.close();
        out.tables = manifest.tables.size();
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temporary.path).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec)
        throw DbError(QStringLiteral("无法保存备份文件：%1（%2）").arg(target, QString::fromLocal8Bit(ec.message().c_str())));
    temporary.done = true;
    out.file = target;
    out.bytes = QFileInfo(target).size();
    out.sha256 = fileSha256(target);
    if (progress)
        progress(out.rows, out.rows);
    return out;
}

// Returns an empty string when the file cannot be opened. It reads in 1 MiB chunks, and a read
// error (-1) ends the loop like end of file.
QString fileSha256(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    Sha256 hash;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = f.read(chunk.data(), chunk.size())) > 0;)
        hash.addData(QByteArrayView(chunk).first(n));
    return hash.hex();
}

} // namespace Backup
