// Benchmark steps of several workstations on one account set, on a copy of the first 1,000 entries:
// - notify_latency: from the commit of an entry on one connection until the other connection's
//   data module raises journalChanged (median of 20; the notices' gathering time included; on SQLite
//   the data-version polling of once a second is included as well);
// - closing_check: 300 entry saves with a closing date in force (each checked against it and logged),
//   then "closing_check_share": what the closed-period check and the log row cost per save, as a
//   share of the rest of that save.

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "ChangeLog.h"
#include "ChangeWatcher.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"
#include "EntryWriter.h"
#include "JournalGenerator.h"
#include "JournalStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void connectTo(TDM_Main &dm, const QString &connStr)
{
    QString err;
    if (!dm.ConnectWithString(connStr, &err))
        throw DbError(err);
}

BalanceEntry entryOn(const QDate &date, int account, int i)
{
    BalanceEntry e = JournalStore::newEntry(1 + i % 2, date);
    e.AccountID = account;
    e.Amount = Money::fromCents(100 + i);
    e.Title = QStringLiteral("工作站%1").arg(i);
    return e;
}

} // namespace

static BenchRegistry::Add sharingSteps(950, QStringLiteral("workstations"), [](BenchContext &ctx) {
    const bool latency = ctx.wants(QStringLiteral("notify_latency"));
    const bool closing = ctx.wants(QStringLiteral("closing_check"));
    if (!latency && !closing)
        return;
    auto set = ctx.newAccountSet();
    TDM_Main a;
    connectTo(a, set->connStr());
    JournalGenerator::copyFirst(ctx.db(), a.ADOC_NSM, 1000);
    a.RecalcAll(QDate(), false);
    const int account = a.ADOC_NSM.scalar(QStringLiteral("SELECT MIN(AccountID) FROM Account")).toInt();
    const QDate last = Database::date(a.ADOC_NSM.scalar(QStringLiteral("SELECT MAX(BalanceDate) FROM Balance")));

    if (latency) {
        TDM_Main b;
        connectTo(b, set->connStr());
        b.changeWatcher()->setPolling(true); // the main window turns it on while it is visible
        QVector<double> seconds;
        int missed = 0;
        for (int i = 0; i < 20; ++i) {
            QEventLoop loop;
            bool heard = false;
            const auto c = QObject::connect(&b, &TDM_Main::journalChanged, &loop, [&] {
                heard = true;
                loop.quit();
            });
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            BalanceEntry e = entryOn(last, account, i);
            JournalStore::saveEntry(a, e);
            if (!heard)
                loop.exec();
            QObject::disconnect(c);
            if (heard)
                seconds << double(t.nsecsElapsed()) / 1e9;
            else
                ++missed;
        }
        std::sort(seconds.begin(), seconds.end());
        if (!seconds.isEmpty())
            std::printf("notify_latency %.3f\n", seconds.at(seconds.size() / 2));
        if (missed)
            std::printf("notify_latency_missed %d\n", missed);
        std::fflush(stdout);
        b.ADOC_NSM.close();
    }

    if (closing) {
        const Database &db = a.ADOC_NSM;
        try {
            ClosedPeriod::close(db, last.addDays(-30), true, QDate::currentDate().addYears(10));
        } catch (const DbError &e) {
            std::fprintf(stderr, "closing_check: %s\n", qPrintable(e.message()));
        }
        const int n = 300;
        double cpuSaves = 0;
        ctx.measure(QStringLiteral("closing_check"), [&] {
            const double c0 = cpuSeconds();
            for (int i = 0; i < n; ++i) {
                BalanceEntry e = entryOn(last, account, i);
                JournalStore::saveEntry(a, e);
            }
            cpuSaves = cpuSeconds() - c0;
        });
        // The same two pieces alone, as the entry writer does them inside a save's transaction:
        // reading and checking the closing date, and one log row holding the entry.
        BalanceEntry logged = entryOn(last, account, 0);
        logged.BalanceID = db.scalar(QStringLiteral("SELECT MAX(BalanceID) FROM Balance")).toLongLong();
        QElapsedTimer t;
        t.start();
        const double c0 = cpuSeconds();
        {
            // One transaction for all, rolled back: the saves pay their own commit either way.
            Database::Transaction tx(db);
            for (int i = 0; i < n; ++i) {
                ClosedPeriod(db).check(last);
                ChangeLog::record(db, QStringLiteral("Balance"), QString::number(logged.BalanceID), ChangeLog::Inserted, QString(),
                                  EntryWriter::json(db, logged));
            }
        }
        const double cpuExtra = cpuSeconds() - c0;
        const double wallExtra = double(t.nsecsElapsed()) / 1e9;
        if (cpuSaves > cpuExtra)
            std::printf("closing_check_share %.1f %% (cpu; check and log %.3f s of %.3f s for %d saves, wall %.3f s)\n",
                        100.0 * cpuExtra / (cpuSaves - cpuExtra), cpuExtra, cpuSaves, n, wallExtra);
        std::fflush(stdout);
    }
    a.ADOC_NSM.close();
});
