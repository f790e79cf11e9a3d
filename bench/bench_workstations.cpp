// Two workstations writing to one account set at once: two connections, each in its own thread,
// 1,000 mixed writes each (new entries, edits, deletions, transfers, transfer edits and deletions)
// through the stores. Prints the time, then "two_workstations_retries N" (saves that waited past
// the bound and were tried again) and "two_workstations_mismatches N" (stored balances that differ
// from the exact sums afterwards; must be 0).

#include "AccountStore.h"
#include "BalanceShift.h"
#include "BenchContext.h"
#include "BenchRegistry.h"
#include "JournalGenerator.h"
#include "JournalStore.h"
#include "TransferStore.h"
#include "WorkstationWriter.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QThread>

namespace {

constexpr int kWrites = 1000;

void workstation(const QString &connStr, QList<int> accounts, QDate from, quint32 seed, QAtomicInt *retries, QString *error)
{
    TDM_Main dm;
    QString err;
    if (!dm.ConnectWithString(connStr, &err)) {
        *error = err;
        return;
    }
    TransferStore transfers(dm);
    QRandomGenerator rnd(seed);
    QList<qint64> mine;
    QList<int> myTransfers;
    for (int i = 0; i < kWrites; ++i) {
        for (int attempt = 0;; ++attempt) {
            try {
                mixedSave(dm, transfers, rnd, accounts, from, mine, myTransfers);
                break;
            } catch (const DbError &e) {
                if (e.message() != SqlDialect::LockTimeoutMessage || attempt >= 5) {
                    *error = e.message();
                    return;
                }
                retries->ref();
            }
        }
    }
}

int mismatches(const Database &db)
{
    // Each account's balance against its exact sum, and the last entry's total against the sum of all.
    int bad = 0;
    const QString sg = QStringLiteral("CASE WHEN Type = 1 THEN COALESCE(Money, 0) ELSE -COALESCE(Money, 0) END");
    QSqlQuery q = db.exec(QStringLiteral("SELECT a.AccountID, a.Balance, (SELECT SUM(%1) FROM Balance b WHERE b.AccountID = a.AccountID) "
                                         "FROM Account a").arg(sg));
    while (q.next())
        bad += db.money(q.value(1)) != db.money(q.value(2));
    const Money all = db.money(db.scalar(QStringLiteral("SELECT SUM(%1) FROM Balance").arg(sg)));
    const Money last = db.money(db.scalar(QStringLiteral("SELECT %2 FROM Balance ORDER BY %1 DESC, BalanceID DESC")
                                              .arg(QStringLiteral("BalanceDate"), BalanceShift::balanceSql(QStringLiteral("Balance"), false))));
    bad += last != all;
    return bad;
}

static BenchRegistry::Add workstationSteps(900, QStringLiteral("workstations"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("two_workstations_1000")))
        return;
    auto set = ctx.newAccountSet();
    TDM_Main dm;
    QString err;
    if (!dm.ConnectWithString(set->connStr(), &err))
        throw DbError(err);
    JournalGenerator::copyFirst(ctx.db(), dm.ADOC_NSM, 10000);
    dm.RecalcAll(QDate(), false);
    QList<int> accounts;
    QSqlQuery q = dm.ADOC_NSM.exec(QStringLiteral("SELECT AccountID FROM Account ORDER BY AccountID"));
    while (q.next())
        accounts << q.value(0).toInt();
    const QDate last = Database::date(dm.ADOC_NSM.scalar(QStringLiteral("SELECT MAX(BalanceDate) FROM Balance")));
    QAtomicInt retries;
    QString errors[2];
    ctx.measure(QStringLiteral("two_workstations_1000"), [&] {
        QThread *a = QThread::create(workstation, set->connStr(), accounts, last.addDays(-30), 1u, &retries, &errors[0]);
        QThread *b = QThread::create(workstation, set->connStr(), accounts, last.addDays(-30), 2u, &retries, &errors[1]);
        a->start();
        b->start();
        a->wait();
        b->wait();
        delete a;
        delete b;
    });
    for (const QString &e : errors)
        if (!e.isEmpty())
            std::fprintf(stderr, "two_workstations_1000: %s\n", qPrintable(e));
    std::printf("two_workstations_retries %d\n", retries.loadRelaxed());
    std::printf("two_workstations_failures %d\n", int(!errors[0].isEmpty()) + int(!errors[1].isEmpty()));
    std::printf("two_workstations_mismatches %d\n", mismatches(dm.ADOC_NSM));
    std::fflush(stdout);
    dm.ADOC_NSM.close();
});

} // namespace
