#pragma once
// The service's scheduled backup: each day at the configured time every set it serves is written into
// the backup folder as "<set>-yyyyMMdd-HHmmss.radoda-backup"; after a set's backup succeeded, its
// files beyond the newest `keep` are removed. A failed backup is logged and tried again the next
// day; it never removes a file, so the last good backup stays.

#include "ServiceConfig.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

class BackupScheduler : public QObject {
    Q_OBJECT
public:
    explicit BackupScheduler(const QString &configPath, QObject *parent = nullptr);
    // Looks at the configuration every minute (it may change while the service runs).
    void start();

    // One run at `now`: every set backed up, old files removed. One log line per set.
    static QStringList runOnce(const ServiceConfig &cfg, const QDateTime &now);
    // The first run at `at` after `now`.
    static QDateTime nextRun(const QTime &at, const QDateTime &now);
    // "<set>-yyyyMMdd-HHmmss.radoda-backup", characters a file name cannot hold replaced by "_".
    static QString fileName(const QString &setName, const QDateTime &when);

private:
    void check();

    QString m_configPath;
    QTimer m_timer;
    QTime m_plannedAt;
    QDateTime m_next;
};
