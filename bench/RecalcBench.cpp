// Benchmark steps of the balance recomputation: full and partial runs through the data module on the
// generated journal, and on its first 100,000 entries our recomputation against the row-by-row
// method (one UPDATE per entry, each committed on its own, floating-point running value).

#include "BalanceRecalc.h"
#include "BenchContext.h"
#include "BenchRegistry.h"
#include "DM_Main.h"
#include "JournalGenerator.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

void resetBalances(const Database &db, const QString &columns)
{
    Database::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE Balance SET %1").arg(columns));
    tx.commit();
}

// Changes the amount of the first entry dated d, so that everything from there on is stale.
void touchEntryOn(const Database &db, const QDate &d)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT BalanceID FROM Balance WHERE BalanceDate >= ? ORDER BY BalanceDate, BalanceID LIMIT 1"),
                                  {db.toDb(d)});
    db.exec(QStringLiteral("UPDATE Balance SET Money = Money + ? WHERE BalanceID = ?"), {db.toDb(Money::fromUnits(1)), id});
}

// The row-by-row total recomputation as first described: ordered read, a double running value,
// one UPDATE per entry in autocommit, then the sum check.
void rowwiseTotal(const Database &db)
{
    struct Row {
        qint64 id;
        bool income;
        double money;
    };
    std::vector<Row> rows;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceID, Type, Money FROM Balance ORDER BY BalanceDate, BalanceID"));
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toInt() == 1, db.money(q.value(2)).toDouble()});
    }
    QSqlQuery upd(db.handle());
    if (!upd.prepare(QStringLiteral("UPDATE Balance SET TotalBalance = ? WHERE BalanceID = ?")))
        throw DbError(upd.lastError().text());
    double running = 0;
    for (const Row &r : rows) {
        running += r.income ? r.money : -r.money;
        if (db.dialect() == Dialect::SQLite)
            upd.bindValue(0, qlonglong(std::llround(running * Money::Scale)));
        else
            upd.bindValue(0, running);
        upd.bindValue(1, r.id);
        if (!upd.exec())
            throw DbError(upd.lastError().text());
    }
    const double sum = db.money(db.scalar(QStringLiteral("SELECT SUM(CASE Type WHEN 1 THEN Money WHEN 2 THEN -Money END) FROM Balance"))).toDouble();
    if (std::fabs(sum - running) > 0.001)
        std::fprintf(stderr, "row-by-row: check differs (%.4f vs %.4f)\n", sum, running);
}

BenchRegistry::Add recalcFull(100, QStringLiteral("recalc"), [](BenchContext &ctx) {
    ctx.measure(QStringLiteral("recalc_total_full"), [&] { ctx.dm.RecalcTotalBalanceAll(); });
    ctx.measure(QStringLiteral("recalc_accounts_full"), [&] {
        for (int id : ctx.accountIds)
            ctx.dm.RecalcAccountBalanceAll(id, false);
    });
    if (ctx.wants(QStringLiteral("recalc_all_full"))) {
        resetBalances(ctx.db(), QStringLiteral("TotalBalance = NULL, AccountBalance = NULL"));
        ctx.measure(QStringLiteral("recalc_all_full"), [&] { ctx.dm.RecalcAll(QDate(), false); });
    }
});

BenchRegistry::Add recalcPartial(110, QStringLiteral("recalc"), [](BenchContext &ctx) {
    // A date in the last tenth of the journal.
    const QDate d = ctx.firstDate.addDays(ctx.firstDate.daysTo(ctx.lastDate) * 95 / 100);
    if (ctx.wants(QStringLiteral("recalc_partial"))) {
        touchEntryOn(ctx.db(), d);
        ctx.measure(QStringLiteral("recalc_partial"), [&] {
            ctx.dm.RecalcTotalBalance(d);
            for (int id : ctx.accountIds)
                ctx.dm.RecalcAccountBalance(id, false, d);
        });
    }
    if (ctx.wants(QStringLiteral("recalc_partial_combined"))) {
        // A save dated in the last month of the journal, as a cashier's back-dated save usually is.
        const QDate lastMonth = ctx.lastDate.addMonths(-1);
        touchEntryOn(ctx.db(), lastMonth);
        ctx.measure(QStringLiteral("recalc_partial_combined"), [&] { ctx.dm.RecalcAll(lastMonth, false); });
    }
});

BenchRegistry::Add recalc100k(120, QStringLiteral("recalc"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("recalc_total_100k")) && !ctx.wants(QStringLiteral("recalc_rowwise_total_100k")))
        return;
    auto set = ctx.newAccountSet();
    TDM_Main dm;
    QString err;
    if (!dm.ConnectWithString(set->connStr(), &err))
        throw DbError(err);
    JournalGenerator::copyFirst(ctx.db(), dm.ADOC_NSM, 100000);
    ctx.measure(QStringLiteral("recalc_total_100k"), [&] { dm.RecalcTotalBalanceAll(); });
    resetBalances(dm.ADOC_NSM, QStringLiteral("TotalBalance = NULL"));
    ctx.measure(QStringLiteral("recalc_rowwise_total_100k"), [&] { rowwiseTotal(dm.ADOC_NSM); });
    dm.ADOC_NSM.close();
});

} // namespace
