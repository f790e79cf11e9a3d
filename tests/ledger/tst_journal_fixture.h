/*
 * Sets up a test database and inserts accounts, categories and entries by SQL, each helper
 * returning the generated id. entry writes no running balance, so recalcAll recomputes the
 * balances through dm before balanceOf, accountBalance and balanceErrors read them.
 */
#pragma once
// A small account set for the journal tests: accounts, a category tree, entries, and the check of
// the running balances (BalanceOracle).

#include "BalanceOracle.h"
#include "TestAccountSet.h"

#include <QSqlQuery>

struct JournalSet : testdb::AccountSetDb {
    explicit JournalSet(const QString &engine)
        : AccountSetDb(engine)
    {
    }

    int account(const QString &name)
    {
        // Each new account starts on 2024-01-01 with zero money and zero balance.
        return int(db().insert(QStringLiteral("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES (?,?,?,?,0)"),
                               {name, db().toDb(QDate(2024, 1, 1)), db().toDb(Money()), db().toDb(Money())},
                               QStringLiteral("AccountID")));
    }
    int category(const QString &name, int type, int parent = 0)
    {
        return int(db().insert(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, Type, ParentBalanceTypeID, SortNum, IsStat, "
                                              "IsSystemType) VALUES (?,?,?,0,1,0)"),
                               {name, type, parent}, QStringLiteral("BalanceTypeID")));
    }
    int categoryId(const QString &name) const { return TDM_Main::FindBalanceTypeIdByName(db(), name); }
    qint64 entry(const QDate &date, int type, qint64 units, int account, int category, const QString &title = QString(),
                 const QString &owner = QString())
    {
        // An account or category id of 0 or less is stored as a typed null Int, so an entry can
        // have no category. The amount is built with Money::fromUnits.
        return db().insert(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID, BalanceTypeID, Title, Owner) "
                                          "VALUES (?,?,?,?,?,?,?)"),
                           {db().toDb(date), type, db().toDb(Money::fromUnits(units)),
                            account > 0 ? QVariant(account) : QVariant(QMetaType(QMetaType::Int)),
                            category > 0 ? QVariant(category) : QVariant(QMetaType(QMetaType::Int)), title, owner},
                           QStringLiteral("BalanceID"));
    }
    void recalcAll()
    {
        // All ids are read before any recalculation, so no recalculation runs while this query is
        // still being stepped.
        QSqlQuery q = db().exec(QStringLiteral("SELECT AccountID FROM Account"));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        for (int a : ids)
            dm.RecalcAccountBalanceAll(a, false);
        // The total balances are recomputed after every account's own balances.
        dm.RecalcTotalBalanceAll();
    }
    // Money column of one entry.
    Money balanceOf(qint64 id, const QString &column) const
    {
        // The column name is put into the statement text, while the id is bound as a parameter.
        return db().money(db().scalar(QStringLiteral("SELECT %1 FROM Balance WHERE BalanceID = ?").arg(column), {id}));
    }
    Money accountBalance(int account) const
    {
        return db().money(db().scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID = ?"), {account}));
    }
    // Every stored running balance against the independent recomputation; "" when all agree.
    QString balanceErrors() const { return testdb::balanceMismatch(db()); }
};
