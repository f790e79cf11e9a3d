// Eight workstations saving at once: eight writer processes (WorkstationWriter.h), 10,000 mixed
// saves in all on the generated journal. Prints the wall time ("workstations_8x"), the median, the
// 99th percentile and the longest save in seconds ("workstations_8x_p50", "workstations_8x_p99",
// "workstations_8x_max_wait": the longest save, its wait for the others included), the saves that
// failed ("workstations_8x_errors N") and an independent check of every stored running balance
// and account balance against a summation of the rows ("workstations_8x_mismatches N"; must be 0).

#include "BalanceShift.h"
#include "BenchContext.h"
#include "BenchRegistry.h"
#include "JournalStore.h"
#include "TransferStore.h"
#include "WorkstationWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr int kWriters = 8;
constexpr int kSaves = 10000;

// Every running balance and account balance against a summation of the rows: the running balances
// as the windows read them (with the shifts still pending), or with `stored` the stored columns alone
// (after the pending shifts were folded into them).
qint64 mismatches(const Database &db, bool stored)
{
    qint64 bad = 0;
    Money total;
    QHash<int, Money> accounts;
    const QString totalSql = stored ? QStringLiteral("TotalBalance") : BalanceShift::balanceSql(QStringLiteral("Balance"), false);
    const QString accountSql = stored ? QStringLiteral("AccountBalance") : BalanceShift::balanceSql(QStringLiteral("Balance"), true);
    QSqlQuery q = db.exec(QStringLiteral("SELECT AccountID, Type, Money, %2, %3 FROM Balance ORDER BY %1")
                              .arg(db.sql().orderNullsFirst(QStringLiteral("BalanceDate"), QStringLiteral("BalanceID")), totalSql, accountSql));
    while (q.next()) {
        const Money m = db.money(q.value(2));
        const Money s = q.value(1).toInt() == 1 ? m : -m;
        total += s;
        bad += db.moneyOrNull(q.value(3)) != std::optional<Money>(total);
        if (!q.value(0).isNull()) {
            Money &a = accounts[q.value(0).toInt()];
            a += s;
            bad += db.moneyOrNull(q.value(4)) != std::optional<Money>(a);
        }
    }
    QSqlQuery acc = db.exec(QStringLiteral("SELECT AccountID, Balance FROM Account"));
    while (acc.next())
        bad += db.money(acc.value(1)) != accounts.value(acc.value(0).toInt());
    return bad;
}

double percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t i = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[i];
}

} // namespace

// One mixed save of a workstation: its own entries and transfers are what it edits and deletes.
int mixedSave(TDM_Main &dm, TransferStore &transfers, QRandomGenerator &rnd, const QList<int> &accounts, const QDate &from,
              QList<qint64> &mine, QList<int> &myTransfers)
{
    const QDate date = from.addDays(rnd.bounded(60));
    const int account = accounts.at(rnd.bounded(accounts.size()));
    const Money amount = Money::fromCents(rnd.bounded(1, 1000000));
    const int kind = rnd.bounded(10);
    if (kind < 4 || mine.isEmpty()) {
        BalanceEntry e = JournalStore::newEntry(1 + rnd.bounded(2), date);
        e.AccountID = account;
        e.Amount = amount;
        e.Title = QStringLiteral("八站");
        JournalStore::saveEntry(dm, e);
        mine << e.BalanceID;
        return 0;
    }
    if (kind < 6) {
        if (auto e = JournalStore::load(dm.ADOC_NSM, mine.at(rnd.bounded(mine.size())))) {
            e->BalanceDate = date;
            e->Amount = amount;
            JournalStore::saveEntry(dm, *e);
        }
        return 1;
    }
    if (kind < 7) {
        JournalStore::deleteEntries(dm, {mine.takeAt(rnd.bounded(mine.size()))}, from.addDays(60));
        return 2;
    }
    if (kind < 9 || myTransfers.isEmpty()) {
        TransferRecord t;
        t.SourceAccount = account;
        do
            t.DestAccount = accounts.at(rnd.bounded(accounts.size()));
        while (t.DestAccount == account);
        t.TransferDate = date;
        t.Money = amount;
        t.TransferMan = QStringLiteral("八站");
        transfers.create(t);
        myTransfers << t.TransferID;
        return 3;
    }
    if (rnd.bounded(2) == 0) {
        if (auto t = transfers.load(myTransfers.at(rnd.bounded(myTransfers.size())))) {
            t->TransferDate = date;
            t->Money = amount;
            transfers.update(*t);
        }
        return 4;
    }
    transfers.remove(myTransfers.takeAt(rnd.bounded(myTransfers.size())));
    return 5;
}

int runWorkstationWriter(const QStringList &args)
{
    if (args.size() < 5)
        return 2;
    TDM_Main dm;
    QString err;
    if (!dm.ConnectWithString(args.at(0), &err)) {
        std::printf("error %s\n", qPrintable(err));
        return 1;
    }
    QRandomGenerator rnd(args.at(1).toUInt());
    const int saves = args.at(2).toInt();
    const QDate from = QDate::fromString(args.at(3), Qt::ISODate);
    QList<int> accounts;
    for (const QString &a : args.at(4).split(QLatin1Char(',')))
        accounts << a.toInt();
    TransferStore transfers(dm);
    QList<qint64> mine;
    QList<int> myTransfers;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < saves; ++i) {
        QElapsedTimer t;
        t.start();
        try {
            const int kind = mixedSave(dm, transfers, rnd, accounts, from, mine, myTransfers);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            const Database::WriteTimes w = dm.ADOC_NSM.lastWrite();
            std::printf("save %.3f %s %.3f %.3f %.3f %.3f %d\n", ms, SaveKinds[kind], w.queueUs / 1e3, w.lockUs / 1e3,
                        w.heldUs / 1e3, w.commitUs / 1e3, w.statements);
        } catch (const DbError &e) {
            std::printf("error %s\n", qPrintable(QString(e.message()).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        }
    }
    std::fflush(stdout);
    dm.ADOC_NSM.close();
    return 0;
}

static BenchRegistry::Add workstations8Steps(960, QStringLiteral("workstations"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("workstations_8x")))
        return;
    const Database &db = ctx.db();
    // A set in use keeps its running balances; a generated one has none until a recomputation
    // line ran. Computed here untimed, or the writers' first saves would pay for it.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Balance WHERE TotalBalance IS NULL")).toLongLong() > 0)
        ctx.dm.RecalcAll(QDate(), false);
    const QDate last = Database::date(db.scalar(QStringLiteral("SELECT MAX(BalanceDate) FROM Balance")));
    QStringList ids;
    for (int id : ctx.accountIds)
        ids << QString::number(id);
    QList<QProcess *> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--writer"), db.connectionString(), QString::number(101 + w), QString::number(kSaves / kWriters),
                  last.addDays(-30).toString(Qt::ISODate), ids.join(QLatin1Char(','))});
        writers << p;
    }
    for (QProcess *p : writers)
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
    std::vector<double> saves;
    QStringList errors;
    qint64 fallbacks = 0;
    // Every save's line (kind and where its time went) when RADODA_BENCH_SAVES names a file.
    const QByteArray logPath = qgetenv("RADODA_BENCH_SAVES");
    FILE *log = logPath.isEmpty() ? nullptr : std::fopen(logPath.constData(), "w");
    ctx.measure(QStringLiteral("workstations_8x"), [&] {
        // Each go is written out before the next: a QProcess writes what it holds only while it
        // is waited on, so the writers would otherwise start one after the other.
        for (QProcess *p : writers) {
            p->readLine();
            p->write("go\n");
            p->waitForBytesWritten(10000);
        }
        for (QProcess *p : writers)
            p->waitForFinished(-1);
    });
    for (QProcess *p : writers) {
        while (p->canReadLine()) {
            const QString line = QString::fromUtf8(p->readLine()).trimmed();
            if (line.startsWith(QLatin1String("save "))) {
                saves.push_back(line.section(QLatin1Char(' '), 1, 1).toDouble() / 1000.0);
                if (log)
                    std::fprintf(log, "%s\n", qPrintable(line));
            } else if (line.startsWith(QLatin1String("error "))) {
                errors << line.mid(6);
            }
        }
        // The exact shift logs each disagreement with the monthly sums before recomputing.
        const QByteArray warnings = p->readAllStandardError();
        fallbacks += warnings.count("recomputing from the dates");
        if (log)
            std::fprintf(log, "%s", warnings.constData());
        if (p->exitCode() != 0)
            errors << QStringLiteral("writer exited with %1").arg(p->exitCode());
        delete p;
    }
    if (log)
        std::fclose(log);
    std::sort(saves.begin(), saves.end());
    for (const QString &e : std::as_const(errors).mid(0, 5))
        std::fprintf(stderr, "workstations_8x: %s\n", qPrintable(e));
    std::printf("workstations_8x_p50 %.3f\n", percentile(saves, 0.50));
    std::printf("workstations_8x_p99 %.3f\n", percentile(saves, 0.99));
    std::printf("workstations_8x_max_wait %.3f\n", saves.empty() ? 0.0 : saves.back());
    std::printf("workstations_8x_errors %lld\n", (long long)errors.size());
    std::printf("workstations_8x_fallbacks %lld\n", (long long)fallbacks);
    // as read, then folded into the rows and the stored columns alone
    qint64 bad = mismatches(db, false);
    BalanceShift::fold(db);
    bad += mismatches(db, true);
    std::printf("workstations_8x_mismatches %lld\n", (long long)bad);
    std::fflush(stdout);
});
