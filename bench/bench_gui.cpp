// gui_stall_max: the longest time the GUI thread's event loop does not run (a 10 ms timer's longest
// gap) while the real journal window (offscreen) opens, jumps to the end, sorts by amount and filters
// a year, opens again and goes to the end as soon as its first screen is there (before the keys
// arrive), and while the statistics window computes the ten-year trend. Each phase's own figure goes
// to stderr. journal_peak_memory: the process's peak resident memory in MB from just before the
// journal window opens until it has every key (a client with the journal open).

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "CurrentLogin.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "JournalModel.h"
#include "TFm_Balance.h"
#include "TFm_FinanceStat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Runs `action` from the event loop and keeps the loop turning until `settled` holds (or 120 s),
// then a little longer; returns the longest gap between two ticks of a 10 ms timer meanwhile.
double longestGap(const std::function<void()> &action, const std::function<bool()> &settled)
{
    QElapsedTimer since;
    double longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, double(since.nsecsElapsed()) / 1e9);
        since.restart();
    });
    QEventLoop loop;
    QElapsedTimer total;
    bool acted = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (acted && (settled() || total.elapsed() > 120000))
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
        if (acted && (settled() || total.elapsed() > 120000))
            watch.stop();
    });
    since.start();
    total.start();
    tick.start();
    watch.start();
    QTimer::singleShot(0, [&] {
        since.restart();
        action();
        acted = true;
    });
    loop.exec();
    // The action itself ran between two ticks: its own time counts as a gap too.
    return qMax(longest, double(since.nsecsElapsed()) / 1e9 - 0.3);
}

// A picture of the window in RADODA_SHOTS, when that names a folder.
void shoot(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("RADODA_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QStringLiteral("/%1.png").arg(QLatin1String(name)));
}

bool busyMarksHidden(QWidget *w)
{
    for (QLabel *mark : w->findChildren<QLabel *>(QStringLiteral("LblBusy")))
        if (mark->isVisibleTo(w))
            return false;
    return true;
}

static BenchRegistry::Add guiSteps(950, QStringLiteral("gui"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("gui_stall_max")) && !ctx.wants(QStringLiteral("journal_peak_memory")))
        return;
    TCurrentLogin login;
    login.LoginOk = true;
    login.UserName = QStringLiteral("bench");
    login.BalanceViewRight = 1;
    login.BalanceEditRight = 1;

    double worst = 0;
    auto phase = [&worst](const char *name, const std::function<void()> &action, const std::function<bool()> &settled) {
        const double gap = longestGap(action, settled);
        std::fprintf(stderr, "  (gui_stall_max: %s %.3f s)\n", name, gap);
        worst = qMax(worst, gap);
    };

    std::unique_ptr<TFm_Balance> journal;
    BenchMemory::resetPeak(); // the journal window's own peak, whatever ran before
    phase("journal open", [&] {
        journal = std::make_unique<TFm_Balance>(login);
        journal->resize(1200, 800);
        journal->show();
        journal->ShowAllRecords();
    }, [&] { return journal && journal->journalModel()->allKeysLoaded() && busyMarksHidden(journal.get()); });
    shoot(journal.get(), "journal-open");
    if (ctx.wants(QStringLiteral("journal_peak_memory"))) {
        std::printf("journal_peak_memory %.1f\n", BenchMemory::peakMb());
        std::fflush(stdout);
        QFile f(QStringLiteral("/proc/self/status"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n'))
                if (line.startsWith("Rss") || line.startsWith("VmRSS"))
                    std::fprintf(stderr, "  (journal_peak_memory: %s)\n", line.simplified().constData());
        }
    }
    phase("jump to the end", [&] { journal->grid()->setCurrentRow(journal->journalModel()->rowCount() - 1); },
          [&] { return busyMarksHidden(journal.get()); });
    phase("sort by amount", [&] { journal->grid()->sortByColumn(JournalModel::ColIncome, Qt::DescendingOrder); },
          [&] { return busyMarksHidden(journal.get()); });
    shoot(journal.get(), "journal-sorted");
    phase("filter a year", [&] {
        journal->grid()->sortByColumn(-1, Qt::AscendingOrder);
        const int year = ctx.lastDate.year() - 1;
        journal->findChild<DateEdit *>(QStringLiteral("EdDateFrom"))->setDate(QDate(year, 1, 1));
        journal->findChild<DateEdit *>(QStringLiteral("EdDateTo"))->setDate(QDate(year, 12, 31));
        journal->ReloadJournal();
    }, [&] { return journal->journalModel()->allKeysLoaded() && busyMarksHidden(journal.get()); });
    journal.reset();

    // A cashier who goes to the end as soon as the first screen is there: the keys before the
    // last rows are still on their way.
    bool jumped = false;
    phase("journal open, end at once", [&] {
        journal = std::make_unique<TFm_Balance>(login);
        journal->resize(1200, 800);
        journal->show();
        QObject::connect(journal->journalModel(), &JournalModel::countingChanged, journal.get(), [&](bool counting) {
            if (counting || jumped)
                return;
            jumped = true;
            QTimer::singleShot(0, journal.get(), [&] { journal->grid()->setCurrentRow(journal->journalModel()->rowCount() - 1); });
        });
        journal->ShowAllRecords();
    }, [&] {
        return jumped && journal->journalModel()->allKeysLoaded() && busyMarksHidden(journal.get())
               && journal->grid()->currentRow() == journal->journalModel()->rowCount() - 1;
    });
    shoot(journal.get(), "journal-end-at-once");
    journal.reset();

    std::unique_ptr<TFm_FinanceStat> trend;
    const QString first = ctx.firstDate.toString(QStringLiteral("yyyyMM"));
    const QString last = ctx.lastDate.toString(QStringLiteral("yyyyMM"));
    const QString after = ctx.lastDate.addMonths(1).toString(QStringLiteral("yyyyMM"));
    phase("ten-year trend", [&] {
        trend = std::make_unique<TFm_FinanceStat>(ctx.db(), first, after, last);
        trend->show();
    }, [&] { return trend && busyMarksHidden(trend.get()); });
    trend.reset();

    if (ctx.wants(QStringLiteral("gui_stall_max"))) {
        std::printf("gui_stall_max %.3f\n", worst);
        std::fflush(stdout);
    }
});

} // namespace
