/*
 * Builds a fresh account set on one database engine and offers helpers the debt tests share. Book
 * opens the engine's empty database through its data module, creates the schema, signs in a
 * cashier and inserts a cash and a bank account, so each test starts with no entries and zero
 * balances. WindowBook also registers that module as the one the windows reach and grants view and
 * edit rights for both books. addBookRows feeds data-driven tests, and debt and settlement fill
 * the records the stores save.
 */
#pragma once
// An account set with one account and the two books, on one engine.

#include "DM_Main.h"
#include "DebtStore.h"
#include "EntryWriter.h"
#include "Schema.h"
#include "StoreRefusal.h"
#include "SysConfig.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <QtTest>

namespace debttest {

using testdb::engines;

// Whole units as Money: yuan(50) equals Money::fromCents(5000).
inline Money yuan(qint64 units) { return Money::fromUnits(units); }

struct Book {
    testdb::EmptyDb empty;
    TDM_Main dm;
    TCurrentLogin login;
    // Ids of the two accounts the constructor inserts; they stay 0 only until then.
    int cash = 0, bank = 0;

    explicit Book(const QString &engine)
        : empty(engine)
    {
        QString err;
        // Without an open database no test can run, so a failure ends the whole test program.
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
        // A signed-in cashier, user 1, with the audit right; WindowBook adds the rights of both
        // books.
        login.LoginOk = true;
        login.UserID = 1;
        login.UserName = QStringLiteral("出纳甲");
        login.ExamRight = 1;
        cash = account(QStringLiteral("现金"));
        bank = account(QStringLiteral("工行"));
    }
    const Database &db() const { return dm.ADOC_NSM; }

    int account(const QString &name)
    {
        // Inserts a live account with zero money and balance and returns the id the database
        // generates for AccountID.
        return int(db().insert(QStringLiteral("INSERT INTO Account (AccountName, Money, Balance, IsDel) VALUES (?, ?, ?, 0)"),
                               {name, db().toDb(Money()), db().toDb(Money())}, QStringLiteral("AccountID")));
    }
    void settings(bool autoAdd, bool autoCalc)
    {
        SysConfig::Switches s;
        s.autoAddIncome = autoAdd;
        s.autoCalcAccountBalance = autoCalc;
        SysConfig(db()).write(s);
    }
    Money accountBalance(int accountId) const
    {
        return db().money(db().scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID=?"), {accountId}));
    }
    // The exact sum of an account's entries (income adds, anything else subtracts).
    Money entrySum(int accountId) const
    {
        Money sum;
        QSqlQuery q = db().exec(QStringLiteral("SELECT Type, Money FROM Balance WHERE AccountID=?"), {accountId});
        // Example: an entry of type 1 for 400.00 and an entry of another type for 150.00 give
        // 250.00, which a recomputed stored Balance must equal.
        while (q.next())
            sum += q.value(0).toInt() == 1 ? db().money(q.value(1)) : -db().money(q.value(1));
        return sum;
    }
    int count(const QString &table) const
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    QVector<BalanceEntry> entries(int operType, qint64 priKey) const { return EntryWriter::loadByOrigin(db(), operType, priKey); }
};

// One row per engine and book: the columns "engine" and "kind".
inline void addBookRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<DebtKind>("kind");
    for (const QString &e : engines()) {
        QTest::newRow(qPrintable(e + QStringLiteral("/receivable"))) << e << DebtKind::Receivable;
        QTest::newRow(qPrintable(e + QStringLiteral("/payable"))) << e << DebtKind::Payable;
    }
}

// The account set as the data module the windows reach, with the rights of both books.
struct WindowBook : Book {
    explicit WindowBook(const QString &engine)
        : Book(engine)
    {
        // The windows find their data module through this instance; the destructor clears it so no
        // later test reaches a destroyed module.
        TDM_Main::setInstance(&dm);
        login.ReceiveViewRight = login.ReceiveEditRight = 1;
        login.PayViewRight = login.PayEditRight = 1;
    }
    ~WindowBook() { TDM_Main::setInstance(nullptr); }
};

// With no real amount the record has none, which receivables count as 0 and payables refuse; an
// invalid settle date means not yet settled.
inline DebtRecord debt(int account, QDate happen, Money should, std::optional<Money> real = std::nullopt,
                       QDate settle = QDate(), const QString &name = QStringLiteral("华东公司"))
{
    DebtRecord r;
    r.HappenDate = happen;
    r.SettleDate = settle;
    r.Counterparty = name;
    r.Should = should;
    r.Real = real;
    r.AccountID = account;
    return r;
}

inline SettlementRecord settlement(int debtId, int account, QDate date, Money amount)
{
    SettlementRecord s;
    s.DebtID = debtId;
    s.AccountID = account;
    s.RegDate = date;
    s.Amount = amount;
    return s;
}

} // namespace debttest
