#include "BenchAccountSet.h"

#include "Database.h"
#include "Schema.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <stdexcept>

namespace {

// The mark of a complete generation: a setting of the set itself (a table of the bench's own would
// not pass through a backup and restore of the kept set).
const QString MarkGroup = QStringLiteral("Bench");
const QString MarkItem = QStringLiteral("GeneratedEntries");

// Entries of the journal generated into a kept set, 0 when it holds none complete.
int generatedEntries(const QString &connStr)
{
    Database db;
    if (!db.open(connStr) || !db.tableExists(QStringLiteral("SysConfig")))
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

BenchAccountSet::BenchAccountSet(const QString &pgBase, const QString &keep, int entries)
    : m_pgBase(pgBase)
{
    if (!pgBase.isEmpty()) {
        // A kept set is a schema of the given name (letters, digits, '_'), any other a new one.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        if (!keep.isEmpty() && !plainName.match(keep).hasMatch())
            throw std::runtime_error("--keep with --pg takes a schema name of letters, digits and '_'");
        const QString schema = keep.isEmpty()
            ? QStringLiteral("radoda_bench_%1").arg(QRandomGenerator::global()->generate64() % 1000000000ULL)
            : keep.toLower();
        m_connStr = QStringLiteral("Driver=QPSQL;") + pgBase + QStringLiteral(";Options=-c search_path=%1").arg(schema);
        Database admin;
        QString err;
        if (!admin.open(QStringLiteral("Driver=QPSQL;") + pgBase, &err))
            throw std::runtime_error(("cannot connect to PostgreSQL: " + err).toStdString());
        if (!keep.isEmpty()) {
            if (entries > 0 && admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = ?"), {schema}).toInt() > 0
                && generatedEntries(m_connStr) == entries) {
                m_reused = true;
                return;
            }
            admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)); // checked name above
        } else {
            m_schema = schema; // dropped at the end
        }
        admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)); // generated or checked name, no other text
    } else {
        QString file = keep;
        if (file.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            file = m_dir->filePath(QStringLiteral("bench.db"));
        } else if (entries > 0 && QFile::exists(file) && generatedEntries(QStringLiteral("Driver=QSQLITE;Database=") + file) == entries) {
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
