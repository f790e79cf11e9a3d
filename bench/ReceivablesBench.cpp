// Benchmark steps of receivables and payables on the generated journal: a receivable for every ten
// entries (10^5 on 10^6 entries) with three receipts each over 2,000 customers, the outstanding amounts and their aging per customer, and
// the save of one receivable with its journal entry dated after the last entry (recomputation
// included).

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "DebtStore.h"
#include "OutstandingStore.h"
#include "RowLoader.h"
#include "Schema.h"
#include "SchemaDef.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

constexpr int Customers = 2000;

// One receivable for every ten journal entries (10^5 on the 10^6-entry journal), three receipts for
// each.
qint64 debtsFor(const BenchContext &ctx)
{
    return qMax<qint64>(1000, ctx.options.entries / 10);
}

// Receivables and receipts loaded as the journal is (RowLoader, secondary indexes built after),
// with every balance as the store keeps it: owed − received at entry − receipts.
void generate(BenchContext &ctx)
{
    const Database &db = ctx.db();
    QRandomGenerator rng(20241);
    const QDate first = ctx.firstDate.isValid() ? ctx.firstDate : QDate(2015, 1, 1);
    const int span = qMax(1, int(first.daysTo(ctx.lastDate.isValid() ? ctx.lastDate : QDate::currentDate())));
    const int account = ctx.accountIds.isEmpty() ? 0 : ctx.accountIds.first();
    const qint64 debts = debtsFor(ctx);
    const qint64 receipts = 3 * debts;
    std::vector<qint64> should(static_cast<size_t>(debts) + 1), received(static_cast<size_t>(debts) + 1);
    std::vector<qint32> regDebt(static_cast<size_t>(receipts)), regDay(static_cast<size_t>(receipts));
    for (qint64 i = 1; i <= debts; ++i)
        should[size_t(i)] = (1000 + rng.bounded(100000)) * 100; // whole cents
    for (qint64 i = 0; i < receipts; ++i) {
        regDebt[size_t(i)] = 1 + int(rng.bounded(quint32(debts)));
        regDay[size_t(i)] = int(rng.bounded(span));
        received[size_t(regDebt[size_t(i)])] += should[size_t(regDebt[size_t(i)])] / 5;
    }
    const auto dateText = [&](int day) { return Database::dateText(first.addDays(day)).toUtf8(); };

    const QStringList tables{QStringLiteral("CustomerInfo"), QStringLiteral("AccountReceivable"), QStringLiteral("ReceiveReg")};
    Database::Transaction tx(db);
    // The tables' secondary indexes are built once after the load. A server's COPY ... FREEZE takes
    // tables emptied in the loading transaction; they hold nothing yet.
    for (const QString &t : tables) {
        if (db.dialect() == Dialect::PostgreSQL)
            db.exec(QStringLiteral("TRUNCATE %1").arg(t));
        for (const SchemaDef::Index &i : SchemaDef::table(t)->indexes) {
            if (!i.unique)
                db.exec(QStringLiteral("DROP INDEX %1").arg(i.name)); // described names, no user text
        }
    }
    {
        RowLoader customer(db, QStringLiteral("CustomerInfo"),
                           {QStringLiteral("CustomerName"), QStringLiteral("CustomerKind"), QStringLiteral("IsValid")}, Customers);
        for (int c = 0; c < Customers; ++c) {
            customer.addText(QStringLiteral("客户%1").arg(c, 4, 10, QLatin1Char('0')).toUtf8());
            customer.addInteger(2);
            customer.addInteger(1);
            customer.endRow();
        }
        customer.finish();
    }
    {
        // Keys come from the table's own counter (1, 2, ... on an empty table), so that a debt saved
        // afterwards gets the next one on every engine.
        RowLoader debt(db, QStringLiteral("AccountReceivable"),
                       {QStringLiteral("HappenDate"), QStringLiteral("CustomerName"), QStringLiteral("ShouldReceive"),
                        QStringLiteral("RealReceive"), QStringLiteral("Balance"), QStringLiteral("AccountID"), QStringLiteral("ExamState")},
                       debts);
        for (qint64 i = 1; i <= debts; ++i) {
            debt.addText(dateText(int(rng.bounded(span))));
            debt.addText(QStringLiteral("客户%1").arg(rng.bounded(Customers), 4, 10, QLatin1Char('0')).toUtf8());
            debt.addMoney(Money::fromRaw(should[size_t(i)]));
            debt.addMoney(Money());
            debt.addMoney(Money::fromRaw(should[size_t(i)] - received[size_t(i)]));
            debt.addInteger(account);
            debt.addInteger(0);
            debt.endRow();
        }
        debt.finish();
    }
    {
        RowLoader reg(db, QStringLiteral("ReceiveReg"),
                      {QStringLiteral("ReceivableID"), QStringLiteral("RegDate"), QStringLiteral("ReceiveMoney"), QStringLiteral("AccountID"),
                       QStringLiteral("UserNum")},
                      receipts);
        for (qint64 i = 0; i < receipts; ++i) {
            reg.addInteger(regDebt[size_t(i)]);
            reg.addText(dateText(regDay[size_t(i)]));
            reg.addMoney(Money::fromRaw(should[size_t(regDebt[size_t(i)])] / 5));
            reg.addInteger(account);
            reg.addInteger(1);
            reg.endRow();
        }
        reg.finish();
    }
    for (const QString &t : tables) {
        for (const QString &s : Schema::createTableStatements(db.sql(), *SchemaDef::table(t))) {
            if (s.startsWith(QLatin1String("CREATE INDEX ")))
                db.exec(s);
        }
    }
    tx.commit();
}

BenchRegistry::Add receivables(600, QStringLiteral("receivables"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("receivables_generate")) && !ctx.wants(QStringLiteral("outstanding_by_counterparty"))
        && !ctx.wants(QStringLiteral("aging_by_counterparty")) && !ctx.wants(QStringLiteral("receivable_save")))
        return;
    // A kept account set has them from an earlier run.
    if (ctx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiveReg")).toLongLong() == 0) {
        if (ctx.wants(QStringLiteral("receivables_generate")))
            ctx.measure(QStringLiteral("receivables_generate"), [&] { generate(ctx); });
        else
            generate(ctx);
    }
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
