// Benchmark steps of receivables and payables on the generated journal: 10^5 receivables with
// 3×10^5 receipts over 2,000 customers, the outstanding amounts and their aging per customer, and
// the save of one receivable with its journal entry dated after the last entry (recomputation
// included).

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "DebtStore.h"
#include "OutstandingStore.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int Debts = 100000;
constexpr int Receipts = 300000;
constexpr int Customers = 2000;

QSqlQuery prepared(const Database &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    if (!q.prepare(sql))
        throw DbError(q.lastError().text(), sql);
    return q;
}

void run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw DbError(q.lastError().text(), q.lastQuery());
}

void generate(BenchContext &ctx)
{
    const Database &db = ctx.db();
    QRandomGenerator rng(20241);
    const QDate first = ctx.firstDate.isValid() ? ctx.firstDate : QDate(2015, 1, 1);
    const int span = qMax(1, int(first.daysTo(ctx.lastDate.isValid() ? ctx.lastDate : QDate::currentDate())));
    const int account = ctx.accountIds.isEmpty() ? 0 : ctx.accountIds.first();
    Database::Transaction tx(db);
    QSqlQuery customer = prepared(db, QStringLiteral("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES (?, 2, 1)"));
    for (int c = 0; c < Customers; ++c)
        run(customer, {QStringLiteral("客户%1").arg(c, 4, 10, QLatin1Char('0'))});
    QSqlQuery debt = prepared(db, QStringLiteral("INSERT INTO AccountReceivable (HappenDate, CustomerName, ShouldReceive, "
                                                 "RealReceive, Balance, AccountID, ExamState) VALUES (?, ?, ?, ?, ?, ?, 0)"));
    // Keys come from the table's own counter (1, 2, ... on an empty table), so that a debt saved
    // afterwards gets the next one on every engine.
    std::vector<qint64> should(Debts + 1);
    for (int i = 1; i <= Debts; ++i) {
        should[i] = (1000 + rng.bounded(100000)) * 100; // whole cents
        run(debt, {db.toDb(first.addDays(rng.bounded(span))), QStringLiteral("客户%1").arg(rng.bounded(Customers), 4, 10, QLatin1Char('0')),
                   db.toDb(Money::fromRaw(should[i])), db.toDb(Money()), db.toDb(Money::fromRaw(should[i])), account});
    }
    QSqlQuery reg = prepared(db, QStringLiteral("INSERT INTO ReceiveReg (ReceivableID, RegDate, ReceiveMoney, AccountID, UserNum) "
                                                "VALUES (?, ?, ?, ?, 1)"));
    for (int i = 0; i < Receipts; ++i) {
        const int id = 1 + int(rng.bounded(Debts));
        run(reg, {id, db.toDb(first.addDays(rng.bounded(span))), db.toDb(Money::fromRaw(should[id] / 5)), account});
    }
    // Every balance as the store keeps it: owed − received at entry − receipts.
    db.exec(QStringLiteral("UPDATE AccountReceivable SET Balance = ShouldReceive - RealReceive - COALESCE((SELECT SUM(r.ReceiveMoney) "
                           "FROM ReceiveReg r WHERE r.ReceivableID = AccountReceivable.ReceivableID), 0)"));
    tx.commit();
}

BenchRegistry::Add receivables(600, QStringLiteral("receivables"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("receivables_generate")) && !ctx.wants(QStringLiteral("outstanding_by_counterparty"))
        && !ctx.wants(QStringLiteral("aging_by_counterparty")) && !ctx.wants(QStringLiteral("receivable_save")))
        return;
    const bool timedGenerate = ctx.wants(QStringLiteral("receivables_generate"));
    if (timedGenerate)
        ctx.measure(QStringLiteral("receivables_generate"), [&] { generate(ctx); });
    else
        generate(ctx);
    OutstandingStore outstanding(ctx.db(), DebtBook::receivables());
    int rows = 0;
    ctx.measure(QStringLiteral("outstanding_by_counterparty"), [&] { rows = outstanding.byCounterparty(QString()).size(); });
    ctx.measure(QStringLiteral("aging_by_counterparty"), [&] { rows = outstanding.aging(QString(), QDate::currentDate()).size(); });
    if (rows != Customers)
        std::fprintf(stderr, "  (counterparties: %d, expected %d)\n", rows, Customers);

    DebtStore store(ctx.dm, DebtBook::receivables());
    TCurrentLogin login;
    login.UserID = 1;
    login.UserName = QStringLiteral("bench");
    DebtRecord r;
    r.HappenDate = ctx.lastDate.isValid() ? ctx.lastDate.addDays(1) : QDate::currentDate();
    r.SettleDate = r.HappenDate;
    r.Counterparty = QStringLiteral("客户0001");
    r.Should = Money::fromUnits(1000);
    r.Real = Money::fromUnits(300);
    r.AccountID = ctx.accountIds.isEmpty() ? 0 : ctx.accountIds.first();
    // Untimed: running balances current up to the last entry, as an account set in use has them.
    // A refusal is reported and the run goes on, as for the other steps' lines.
    const auto save = [&](DebtRecord &rec) {
        try {
            store.save(rec, login);
        } catch (const DbError &e) {
            std::fprintf(stderr, "  (receivable_save refused: %s)\n", qPrintable(e.message()));
        }
    };
    if (ctx.wants(QStringLiteral("receivable_save"))) {
        ctx.dm.RecalcAll(QDate(), false);
        // A workstation in use has read the tables' column lengths once per connection already.
        DebtRecord warm = r;
        save(warm);
    }
    ctx.measure(QStringLiteral("receivable_save"), [&] { save(r); });
});

} // namespace
