/*
 * Fills a benchmark account set with projects, accounts and a seeded journal, or copies the first
 * entries of one set into another. Both run in one transaction: accounts go in row by row, then
 * entries stream through BulkEntries in kColumns order. No other statement may run between
 * building BulkEntries and calling its finish, and the commit comes only after finish.
 */
#include "JournalGenerator.h"

#include "DM_Main.h"

#include "BalanceRecalc.h"
#include "RowLoader.h"
#include "StatMonthSums.h"

#include <QRandomGenerator>
#include <QSqlQuery>

#include <memory>

namespace {

struct Entry {
    QString date;
    int type;
    Money money;
    int category;
    int account;
    QString title;
    QString owner;
    QString voucherWord;
    int project = 0; // 0: none
};

// BulkEntries::add feeds its values and copyFirst selects its columns in this order, and Entry's
// fields follow it; a project of 0 is written as NULL.
const QStringList kColumns{QStringLiteral("BalanceDate"), QStringLiteral("Type"),        QStringLiteral("Money"),
                           QStringLiteral("BalanceTypeID"), QStringLiteral("AccountID"), QStringLiteral("Title"),
                           QStringLiteral("Owner"),       QStringLiteral("VoucherWord"), QStringLiteral("ProjectID")};

// Loads the journal's entries in the order given (keys ascend with it) the way a restore loads a
// set: the monthly sums' triggers and the secondary indexes away while the rows go in (PostgreSQL
// through COPY into the table emptied in this transaction), then the indexes built once and the
// monthly sums filled from the rows. The caller holds the transaction.
class BulkEntries {
public:
    BulkEntries(const Database &db, qint64 rows) : m_db(db)
    {
        for (const QString &s : RowLoader::suspendStatements(db))
            db.exec(s);
        // COPY ... FREEZE takes a table made or emptied in the loading transaction; it is empty.
        if (db.dialect() == Dialect::PostgreSQL)
            db.exec(QStringLiteral("TRUNCATE Balance"));
        m_loader = std::make_unique<RowLoader>(db, QStringLiteral("Balance"), kColumns, rows);
    }

    void add(const Entry &e)
    {
        m_loader->addText(e.date.toUtf8());
        m_loader->addInteger(e.type);
        m_loader->addMoney(e.money);
        m_loader->addInteger(e.category);
        m_loader->addInteger(e.account);
        m_loader->addText(e.title.toUtf8());
        m_loader->addText(e.owner.toUtf8());
        m_loader->addText(e.voucherWord.toUtf8());
        if (e.project)
            m_loader->addInteger(e.project);
        else
            m_loader->addNull();
        m_loader->endRow();
    }

    void finish()
    {
        // The loader is finished and released first, as nothing else may run while it loads; then
        // the indexes and triggers come back and the month sums are rebuilt from the loaded rows.
        m_loader->finish();
        m_loader.reset();
        for (const QString &s : RowLoader::resumeStatements(m_db))
            m_db.exec(s);
        BalanceRecalc::rebuildMonthSums(m_db);
        StatMonthSums::rebuild(m_db);
    }

private:
    const Database &m_db;
    std::unique_ptr<RowLoader> m_loader;
};

} // namespace

QList<int> JournalGenerator::generate(const Database &db, int entries, quint32 seed)
{
    QRandomGenerator rng(seed);
    const int opening = TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("初始余额"));
    const int income[] = {TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("销售回款")),
                          TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("资金转入"))};
    const int expense[] = {TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("采购付款")),
                           TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("办公用品")),
                           TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("差旅费"))};
    const QStringList owners{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("赵六")};
    const QStringList words{QStringLiteral("现付字"), QStringLiteral("现收字"), QStringLiteral("银付字"), QStringLiteral("银收字")};
    // Ten years, three of them leap years, give 3652 + 1 = 3653 days including the last.
    const int days = int(FirstDate.daysTo(lastDate())) + 1;

    Database::Transaction tx(db);
    // Projects: every ninth entry has none; the others go round the projects.
    QList<int> projects;
    for (int i = 0; i < ProjectCount; ++i)
        projects << int(db.insert(QStringLiteral("INSERT INTO ProjectInfo (ProjectName, IsComplete) VALUES (?, 0)"),
                                  {QStringLiteral("项目%1").arg(i + 1)}, QStringLiteral("ProjectID")));
    QList<int> accounts;
    QList<Money> openings;
    for (int i = 0; i < AccountCount; ++i) {
        // Opening amounts of 1000 to 100999 units also fill the account's Money and Balance
        // columns.
        const Money m = Money::fromUnits(1000 + rng.bounded(100000));
        openings << m;
        accounts << int(db.insert(QStringLiteral("INSERT INTO Account (AccountName, BankName, MoneyType, DepositType, StartDate, "
                                                 "Money, Balance, IsDel) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                                  {QStringLiteral("帐户%1").arg(i + 1), QStringLiteral("工商银行"), QStringLiteral("人民币"),
                                   QStringLiteral("活期"), db.toDb(FirstDate), db.toDb(m), db.toDb(m)},
                                  QStringLiteral("AccountID")));
    }
    // Built only after every project and account insert, because from here until finish no other
    // statement may run.
    BulkEntries w(db, entries);
    // With fewer than AccountCount entries, only the first accounts get an opening entry and no
    // further entries follow.
    for (int i = 0; i < AccountCount && i < entries; ++i) {
        // No statement may run beside the load (a server's COPY holds the connection).
        w.add({Database::dateText(FirstDate), 1, openings[i], opening, accounts[i], QStringLiteral("初始余额"), owners[0], QString()});
    }
    for (int i = AccountCount; i < entries; ++i) {
        // Entries ascend through ten years; a few are booked late, with an earlier date.
        int day = int(qint64(i) * days / entries);
        // About 3 in 100 entries move back 1 to 20 days, clamped to day 0. Day 5 moved back 20
        // gives max(0, -15) = 0.
        if (rng.bounded(100) < 3)
            day = qMax(0, day - 1 - int(rng.bounded(20)));
        const bool isIncome = rng.bounded(100) < 50;
        const int category = isIncome ? income[rng.bounded(2)] : expense[rng.bounded(3)];
        // Amounts run from 1 to 1,000,000 cents. When i % 9 == 8 there is no project; any other
        // remainder picks projects[i % 9].
        w.add({Database::dateText(FirstDate.addDays(day)), isIncome ? 1 : 2, Money::fromCents(1 + rng.bounded(1000000)),
               category, accounts[int(rng.bounded(AccountCount))], QStringLiteral("业务摘要%1").arg(i),
               owners[int(rng.bounded(owners.size()))], words[int(rng.bounded(words.size()))],
               i % (ProjectCount + 1) == ProjectCount ? 0 : projects[i % (ProjectCount + 1)]});
    }
    w.finish();
    tx.commit();
    return accounts;
}

void JournalGenerator::copyFirst(const Database &from, const Database &to, int count)
{
    Database::Transaction tx(to);
    QSqlQuery acc = from.exec(QStringLiteral("SELECT AccountID, AccountName, StartDate, Money FROM Account ORDER BY AccountID"));
    // OVERRIDING SYSTEM VALUE lets PostgreSQL take the source AccountIDs for its identity column,
    // so the copied entries keep pointing at the same accounts.
    QString idInsert = to.dialect() == Dialect::PostgreSQL
        ? QStringLiteral("INSERT INTO Account (AccountID, AccountName, StartDate, Money, Balance, IsDel) OVERRIDING SYSTEM VALUE "
                         "VALUES (?, ?, ?, ?, ?, 0)")
        : QStringLiteral("INSERT INTO Account (AccountID, AccountName, StartDate, Money, Balance, IsDel) VALUES (?, ?, ?, ?, ?, 0)");
    // Each value goes through the source's reader and the target's converter, and the opening
    // amount fills both Money and Balance.
    while (acc.next())
        to.exec(idInsert, {acc.value(0), acc.value(1), to.toDb(Database::date(acc.value(2))),
                           to.toDb(from.money(acc.value(3))), to.toDb(from.money(acc.value(3)))});
    // Counts min(count, rows in Balance) before the load, because the loader is given its row
    // total up front.
    const qint64 rows = from.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT BalanceID FROM Balance ORDER BY BalanceID LIMIT ?) f"),
                                    {count}).toLongLong();
    BulkEntries w(to, rows);
    QSqlQuery q = from.exec(QStringLiteral("SELECT %1 FROM Balance ORDER BY BalanceID LIMIT ?").arg(kColumns.join(QLatin1Char(','))), {count});
    // A NULL ProjectID reads as 0 and is written as NULL again by add; the date keeps whatever
    // time part the source holds.
    while (q.next())
        w.add({Database::dateTimeText(Database::dateTime(q.value(0))), q.value(1).toInt(), from.money(q.value(2)),
               q.value(3).toInt(), q.value(4).toInt(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
               q.value(8).toInt()});
    w.finish();
    tx.commit();
}
