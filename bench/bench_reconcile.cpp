// Benchmark steps of the bank reconciliation, on the busiest generated account:
//   reconcile_auto_10k   automatic matching of a 10,000-line statement (its latest entries, most
//                        with the date moved by up to two days, every tenth line without an entry)
//                        against the account's journal, written as matches with their log rows
//   reconcile_statement  the 银行存款余额调节表 of the statement's last month, computed and laid out
// The statement is kept untimed first (BankStatement::store), as the 导入对账单 command keeps it.

#include "BankReconcile.h"
#include "BankStatement.h"
#include "BenchContext.h"
#include "BenchRegistry.h"
#include "ReconcileStatement.h"
#include "ReportEngine.h"

#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

// The statement lines answering the account's latest entries.
StatementFile statementFor(const Database &db, int accountId, int lines)
{
    StatementFile f;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceDate, Type, Money, BalanceID FROM Balance WHERE AccountID = ? AND Money IS NOT NULL "
                                         "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT ?"),
                          {accountId, lines});
    while (q.next()) {
        StatementLine l;
        const qint64 id = q.value(3).toLongLong();
        l.LineDate = Database::date(q.value(0)).addDays(int(id % 3));
        l.Type = entryTypeOf(q.value(1).toInt());
        l.Amount = db.money(q.value(2));
        if (id % 10 == 0)
            l.Amount += Money::fromCents(1); // a bank item the day book does not have
        l.Title = QStringLiteral("往来款");
        l.RefNo = QStringLiteral("T%1").arg(id);
        l.FileRow = int(f.lines.size()) + 2;
        f.lines << l;
    }
    std::reverse(f.lines.begin(), f.lines.end());
    if (!f.lines.isEmpty()) {
        f.from = f.lines.first().LineDate;
        f.to = f.lines.first().LineDate;
        for (const StatementLine &l : f.lines) {
            f.from = qMin(f.from, l.LineDate);
            f.to = qMax(f.to, l.LineDate);
        }
    }
    return f;
}

// A kept set has the statement and the matches of an earlier run, and entries saved since: the new
// statement would overlap the old one (refused, as the 导入对账单 command refuses it). The account
// starts without any, as in a set just generated.
void forgetEarlierRun(const Database &db, int accountId)
{
    Database::Transaction tx(db);
    const QString matches = QStringLiteral("(SELECT MatchID FROM ReconcileMatch WHERE AccountID = ?)");
    db.exec(QStringLiteral("DELETE FROM ReconcileLine WHERE MatchID IN ") + matches, {accountId});
    db.exec(QStringLiteral("DELETE FROM ReconcileEntry WHERE MatchID IN ") + matches, {accountId});
    db.exec(QStringLiteral("DELETE FROM ReconcileMatch WHERE AccountID = ?"), {accountId});
    db.exec(QStringLiteral("DELETE FROM BankStatementLine WHERE AccountID = ?"), {accountId});
    db.exec(QStringLiteral("DELETE FROM BankStatement WHERE AccountID = ?"), {accountId});
    tx.commit();
}

} // namespace

static BenchRegistry::Add reconcileSteps(800, QStringLiteral("reconcile"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("reconcile_auto_10k")) && !ctx.wants(QStringLiteral("reconcile_statement")))
        return;
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT AccountID, COUNT(*) FROM Balance GROUP BY AccountID ORDER BY COUNT(*) DESC"));
    if (!q.next())
        return;
    const int accountId = q.value(0).toInt();
    forgetEarlierRun(ctx.db(), accountId);
    const StatementFile file = statementFor(ctx.db(), accountId, 10000);
    if (file.lines.isEmpty())
        return;
    const StatementStoreResult kept = BankStatement::store(ctx.db(), accountId, file, QStringLiteral("bench.csv"), 0, QString());
    AutoMatchResult r;
    ctx.measure(QStringLiteral("reconcile_auto_10k"), [&] {
        r = BankReconcile::autoMatch(ctx.dm, accountId, QDate(), QDate(), BankReconcile::DefaultWindowDays, 0);
    });
    std::fprintf(stderr, "  (reconcile: %d lines kept, %d matched, %d left for the user, %d without entry)\n", kept.added, r.matched,
                 r.ambiguous, r.unmatched);
    int pages = 0;
    bool agrees = false;
    ctx.measure(QStringLiteral("reconcile_statement"), [&] {
        const ReconcileSheet s = ReconcileStatement::compute(ctx.db(), accountId, file.to);
        agrees = s.agrees();
        ReportEngine engine(ReconcileStatement::report(s));
        engine.setRecordTexts(false);
        pages = engine.paginate();
    });
    std::fprintf(stderr, "  (reconcile statement: %d pages, balances %s)\n", pages, agrees ? "agree" : "differ");
});
