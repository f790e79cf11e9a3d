// Benchmark steps of the backup file: the generated set written to a backup file (backup_1m), that
// file restored into a new SQLite set (restore_1m_sqlite) and, with --restore-pg, into a new
// PostgreSQL database made on that server and dropped afterwards (restore_1m_pg). Each prints the
// process's peak memory during the step ("<name>_peak_mb"); the high-water mark is reset before it.

#include "Backup.h"
#include "BenchContext.h"
#include "BenchRegistry.h"
#include "Database.h"
#include "NewSetTarget.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times fn, then prints its peak memory.
void measureWithPeak(const BenchContext &ctx, const QString &name, const std::function<void()> &fn)
{
    if (!ctx.wants(name))
        return;
    BenchMemory::resetPeak();
    ctx.measure(name, fn);
    std::printf("%s_peak_mb %.1f\n", qPrintable(name), BenchMemory::peakMb());
    std::fflush(stdout);
}

// The server's connection with another database.
QString withDatabase(const QString &pgBase, const QString &database)
{
    auto kv = Database::parseConnectionString(QStringLiteral("Driver=QPSQL;") + pgBase);
    kv.insert(QStringLiteral("database"), database);
    QString conn;
    for (auto it = kv.cbegin(); it != kv.cend(); ++it)
        conn += (conn.isEmpty() ? QString() : QStringLiteral(";")) + it.key() + QLatin1Char('=') + it.value();
    return conn;
}

static BenchRegistry::Add lifecycleSteps(900, QStringLiteral("lifecycle"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("backup_1m")) && !ctx.wants(QStringLiteral("restore_1m_sqlite"))
        && !ctx.wants(QStringLiteral("restore_1m_pg")))
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.radoda-backup"));
    const QString backupName = ctx.db().dialect() == Dialect::PostgreSQL ? QStringLiteral("backup_1m_pg") : QStringLiteral("backup_1m");
    const auto backup = [&] { Backup::write(ctx.db().connectionString(), file, QStringLiteral("bench")); };
    if (ctx.wants(backupName))
        measureWithPeak(ctx, backupName, backup);
    else
        backup(); // the restore lines need the file
    std::fprintf(stderr, "  (backup file %lld bytes)\n", static_cast<long long>(QFileInfo(file).size()));

    measureWithPeak(ctx, QStringLiteral("restore_1m_sqlite"), [&] {
        Backup::restore(file, NewSetTarget::sqliteConnection(dir.filePath(QStringLiteral("restored.db"))));
    });

    if (ctx.options.restorePg.isEmpty())
        return;
    const QString database = QStringLiteral("radoda_bench_restore_%1").arg(QRandomGenerator::global()->generate() % 1000000);
    measureWithPeak(ctx, QStringLiteral("restore_1m_pg"), [&] { Backup::restore(file, withDatabase(ctx.options.restorePg, database)); });
    Database admin;
    if (admin.open(withDatabase(ctx.options.restorePg, QStringLiteral("postgres")))) {
        try {
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)); // generated name
        } catch (const DbError &e) {
            std::fprintf(stderr, "bench: database %s left behind: %s\n", qPrintable(database), qPrintable(e.message()));
        }
    }
});

} // namespace
