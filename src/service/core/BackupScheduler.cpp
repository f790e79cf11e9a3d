/*
 * Runs the daily backup. A one-minute timer calls check, which reloads the configuration, plans
 * the next run from the configured time and, once that moment has passed, calls runOnce. runOnce
 * writes every set with Backup::write under a name made by fileName, then trims that set's older
 * files as found by backupsOf. Between checks only the planned time and the next run are kept; the
 * files in the folder are the only record of earlier runs.
 */
#include "BackupScheduler.h"

#include "Backup.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Every path separator, wildcard, quote, angle bracket, pipe and control character becomes "_", so
// the set "a/b" gives the prefix "a_b-".
QString filePrefix(const QString &setName)
{
    QString safe = setName;
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    safe.replace(unsafe, QStringLiteral("_"));
    return safe + QLatin1Char('-');
}

// The set's backups in the folder, oldest first (the time in the name sorts them).
QStringList backupsOf(const QDir &folder, const QString &setName)
{
    const QString prefix = filePrefix(setName);
    QStringList out;
    // After the prefix the name must be exactly the stamp and the suffix, so a set named "x" does
    // not claim the files of a set named "x-y": after "x-" they go on with "y", not eight digits.
    static const QRegularExpression stamp(QStringLiteral("^\\d{8}-\\d{6}\\.") + BackupFormat::Suffix + QLatin1Char('$'));
    for (const QString &f : folder.entryList(QDir::Files, QDir::Name)) {
        if (f.startsWith(prefix) && stamp.match(f.mid(prefix.size())).hasMatch())
            out << f;
    }
    return out;
}

} // namespace

BackupScheduler::BackupScheduler(const QString &configPath, QObject *parent)
    : QObject(parent), m_configPath(configPath)
{
    m_timer.setInterval(60 * 1000);
    connect(&m_timer, &QTimer::timeout, this, &BackupScheduler::check);
}

void BackupScheduler::start()
{
    check();
    m_timer.start();
}

void BackupScheduler::check()
{
    ServiceConfig cfg;
    QString why;
    // Without a readable configuration or a backup folder the plan is dropped, so a later valid
    // configuration is planned afresh.
    if (!ServiceConfig::load(m_configPath, cfg, &why) || !cfg.backup.isSet()) {
        m_next = QDateTime();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // A first check, or a time changed in the configuration, only plans the next run; it never
    // backs up at once.
    if (!m_next.isValid() || cfg.backup.time != m_plannedAt) {
        m_plannedAt = cfg.backup.time;
        m_next = nextRun(m_plannedAt, now);
        return;
    }
    if (now < m_next)
        return;
    for (const QString &line : runOnce(cfg, now))
        qInfo("%s", qPrintable(line));
    m_next = nextRun(m_plannedAt, now);
}

// Today at `at` if that is still ahead, else tomorrow: for 02:30 with now 10:00 the next run is
// tomorrow 02:30, with now 01:00 it is today.
QDateTime BackupScheduler::nextRun(const QTime &at, const QDateTime &now)
{
    QDateTime next(now.date(), at);
    if (next <= now)
        next = QDateTime(now.date().addDays(1), at);
    return next;
}

QString BackupScheduler::fileName(const QString &setName, const QDateTime &when)
{
    return filePrefix(setName) + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') + BackupFormat::Suffix;
}

QStringList BackupScheduler::runOnce(const ServiceConfig &cfg, const QDateTime &now)
{
    QStringList log;
    const QDir folder(cfg.backupFolder());
    if (!QDir().mkpath(folder.path())) {
        log << QStringLiteral("定时备份失败：无法创建备份文件夹 ") + folder.path();
        return log;
    }
    for (const ServiceConfig::AccountSet &set : cfg.accountSets) {
        const QString file = folder.filePath(fileName(set.name, now));
        try {
            const Backup::Written w = Backup::write(cfg.resolvedConnection(set), file, set.name);
            log << QStringLiteral("已备份帐套“%1”：%2（%3 字节，SHA-256 %4）").arg(set.name, w.file).arg(w.bytes).arg(w.sha256);
        } catch (const DbError &e) {
            log << QStringLiteral("备份帐套“%1”失败，明天再试：%2").arg(set.name, e.message());
            continue;
        }
        const QStringList files = backupsOf(folder, set.name);
        // Removes the oldest files until `keep` remain: with keep 14 and 16 files, indices 0 and 1
        // are removed.
        for (qsizetype i = 0; i + cfg.backup.keep < files.size(); ++i) {
            if (!QFile::remove(folder.filePath(files.at(i))))
                log << QStringLiteral("无法删除旧的备份文件：") + folder.filePath(files.at(i));
        }
    }
    return log;
}
