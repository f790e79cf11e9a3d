#pragma once
// The one check of stored running balances for every test: each entry's TotalBalance and
// AccountBalance (as read: with the pending shifts), and each account's Balance, recomputed independently from the raw rows with exact
// money, in the entry order every engine must give (undated entries first, then by date, then by
// key), sorted here rather than by the engine, so that an engine ordering undated entries elsewhere
// cannot agree with itself.

#include "BalanceShift.h"
#include "Database.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>

namespace testdb {

// A query of Balance (without an alias) that reads TotalBalance and AccountBalance as the readers
// do: the stored balances with the pending shifts before each row (BalanceShift::balanceSql).
inline QString running(QString sql)
{
    static const QRegularExpression total(QStringLiteral("\\bTotalBalance\\b")), account(QStringLiteral("\\bAccountBalance\\b"));
    sql.replace(total, QStringLiteral("\x01")).replace(account, QStringLiteral("\x02"));
    return sql.replace(QChar(1), BalanceShift::balanceSql(QStringLiteral("Balance"), false))
        .replace(QChar(2), BalanceShift::balanceSql(QStringLiteral("Balance"), true));
}

// "" when every stored balance is the exact one; else the first mismatch.
inline QString balanceMismatch(const Database &db)
{
    QSqlQuery q = db.exec(running(QStringLiteral("SELECT BalanceID, BalanceDate, Type, Money, AccountID, TotalBalance, AccountBalance "
                                                 "FROM Balance")));
    struct Row {
        qint64 id;
        QDate date;
        Money signedAmount;
        int account;
        Money total, acc;
    };
    QVector<Row> rows;
    while (q.next()) {
        // A floating value in a money column would make every later sum of the engine inexact.
        for (int c : {3, 5, 6})
            if (!q.value(c).isNull() && q.value(c).typeId() == QMetaType::Double) // NULL comes typed as the column
                return QStringLiteral("entry %1: floating value %2").arg(q.value(0).toString(), q.value(c).toString());
        const Money m = db.money(q.value(3));
        rows.append({q.value(0).toLongLong(), Database::date(q.value(1)), q.value(2).toInt() == 1 ? m : -m,
                     q.value(4).toInt(), db.money(q.value(5)), db.money(q.value(6))});
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.date.isValid() != b.date.isValid())
            return !a.date.isValid();
        if (a.date != b.date)
            return a.date < b.date;
        return a.id < b.id;
    });
    Money total;
    QMap<int, Money> perAccount;
    for (const Row &r : std::as_const(rows)) {
        total += r.signedAmount;
        if (r.total != total)
            return QStringLiteral("entry %1: total %2, exact %3").arg(r.id).arg(r.total.toDecimalString(), total.toDecimalString());
        if (r.account > 0) {
            perAccount[r.account] += r.signedAmount;
            if (r.acc != perAccount[r.account])
                return QStringLiteral("entry %1: account balance %2, exact %3")
                    .arg(r.id)
                    .arg(r.acc.toDecimalString(), perAccount[r.account].toDecimalString());
        }
    }
    QSqlQuery a = db.exec(QStringLiteral("SELECT AccountID, Balance FROM Account"));
    while (a.next()) {
        if (!a.value(1).isNull() && a.value(1).typeId() == QMetaType::Double)
            return QStringLiteral("account %1: floating value %2").arg(a.value(0).toString(), a.value(1).toString());
        if (db.money(a.value(1)) != perAccount.value(a.value(0).toInt()))
            return QStringLiteral("account %1: balance %2, exact %3")
                .arg(a.value(0).toInt())
                .arg(db.money(a.value(1)).toDecimalString(), perAccount.value(a.value(0).toInt()).toDecimalString());
    }
    return QString();
}

} // namespace testdb
