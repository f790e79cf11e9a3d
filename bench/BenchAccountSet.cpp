#include "BenchAccountSet.h"

#include "Database.h"
#include "Schema.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <stdexcept>

namespace {

// The mark of a complete generation: a setting of the set itself (a table of the bench's own would
// not pass through a backup and restore of the kept set).
const QString MarkGroup = QStringLiteral("Bench");
const QString MarkItem = QStringLiteral("GeneratedEntries");

// Entries of the journal generated into a kept file, 0 when it holds none complete.
int generatedEntries(const QString &file)
{
    if (!QFile::exists(file))
        return 0;
    Database db;
    if (!db.open(QStringLiteral("Driver=QSQLITE;Database=") + file) || !db.tableExists(QStringLiteral("SysConfig")))
        return 0;
    return db.scalar(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = ? AND ItemName = ?"), {MarkGroup, MarkItem})
        .toInt();
}

} // namespace

void BenchAccountSet::markGenerated(const Database &db, int entries)
{
    db.exec(QStringLiteral("INSERT INTO SysConfig (GroupName, ItemName, ItemValue) VALUES (?, ?, ?)"),
            {MarkGroup, MarkItem, QString::number(entries)});
}

BenchAccountSet::BenchAccountSet(const QString &pgBase, const QString &keepFile, int entries)
    : m_pgBase(pgBase)
{
    if (!pgBase.isEmpty()) {
        m_schema = QStringLiteral("radoda_bench_%1").arg(QRandomGenerator::global()->generate64() % 1000000000ULL);
        Database admin;
        QString err;
        if (!admin.open(QStringLiteral("Driver=QPSQL;") + pgBase, &err))
            throw std::runtime_error(("cannot connect to PostgreSQL: " + err).toStdString());
        admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema)); // generated name, no user text
        m_connStr = QStringLiteral("Driver=QPSQL;") + pgBase + QStringLiteral(";Options=-c search_path=%1").arg(m_schema);
    } else {
        QString file = keepFile;
        if (file.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            file = m_dir->filePath(QStringLiteral("bench.db"));
        } else if (entries > 0 && generatedEntries(file) == entries) {
            m_reused = true;
        } else {
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(file + QLatin1String(suffix));
        }
        m_connStr = QStringLiteral("Driver=QSQLITE;Database=") + file;
        if (m_reused)
            return;
    }
    Database db;
    QString err;
    if (!db.open(m_connStr, &err))
        throw std::runtime_error(("cannot open the account set: " + err).toStdString());
    Schema::createAccountSet(db);
}

BenchAccountSet::~BenchAccountSet()
{
    if (m_schema.isEmpty())
        return;
    Database admin;
    if (admin.open(QStringLiteral("Driver=QPSQL;") + m_pgBase)) {
        try {
            admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        } catch (const DbError &e) {
            std::fprintf(stderr, "bench: schema %s left behind: %s\n", qPrintable(m_schema), qPrintable(e.message()));
        }
    }
}
