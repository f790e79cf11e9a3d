/*
 * Opens a fresh database on the named engine, builds the account-set schema and one account, and
 * lets a test add categories, projects and journal entries through bound-parameter inserts that
 * each return the new key. Every entry is booked to the single account the constructor stores, so
 * construction must finish before any entry() call.
 */
#pragma once
// A small account set for the statistics tests: categories with their IsStat flag, projects, and
// entries with any date (or date and time), type, amount, category, owner and project.

#include "DM_Main.h"
#include "Schema.h"
#include "TestDb.h"

// Members are built in declaration order, so empty exists before the constructor body opens db on
// its connection string, and db is destroyed before empty.
struct StatSet {
    testdb::EmptyDb empty;
    Database db;
    int account = 0;

    explicit StatSet(const QString &engine)
        : empty(engine)
    {
        QString err;
        // A failed open stops the whole test process rather than failing one case.
        if (!db.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(db);
        account = int(db.insert(QStringLiteral("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES (?,?,?,?,0)"),
                                {QStringLiteral("现金"), db.toDb(QDate(2024, 1, 1)), db.toDb(Money()), db.toDb(Money())},
                                QStringLiteral("AccountID")));
    }

    int category(const QString &name, int type, bool isStat = true, int parent = 0, int sortNum = 0)
    {
        return int(db.insert(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, Type, ParentBalanceTypeID, SortNum, IsStat, "
                                            "IsSystemType) VALUES (?,?,?,?,?,0)"),
                             {name, type, parent, sortNum, isStat ? 1 : 0}, QStringLiteral("BalanceTypeID")));
    }
    void setStat(int category, bool on)
    {
        db.exec(QStringLiteral("UPDATE BalanceType SET IsStat = ? WHERE BalanceTypeID = ?"), {on ? 1 : 0, category});
    }
    int project(const QString &name)
    {
        return int(db.insert(QStringLiteral("INSERT INTO ProjectInfo (ProjectName, IsComplete) VALUES (?, 0)"), {name},
                             QStringLiteral("ProjectID")));
    }
    // An entry; `when` is a QDate, a QDateTime (a time of day) or invalid (no date).
    qint64 entry(const QVariant &when, int type, Money money, int category, const QString &owner = QString(), int project = 0)
    {
        QVariant date;
        // Only a QDateTime keeps its time of day; anything else goes through toDate(), so an
        // invalid QVariant gives an invalid QDate, the undated case.
        if (when.typeId() == QMetaType::QDateTime)
            date = db.toDbDateTime(when.toDateTime());
        else
            date = db.toDb(when.toDate());
        // A category or project of 0 is stored as a typed null rather than 0, so the joins find no
        // row for it; a null owner is also a typed null, while QString("") is stored as text.
        const QVariant nullInt(QMetaType(QMetaType::Int));
        return db.insert(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID, BalanceTypeID, Owner, ProjectID) "
                                        "VALUES (?,?,?,?,?,?,?)"),
                         {date, type, db.toDb(money), account, category > 0 ? QVariant(category) : nullInt,
                          owner.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(owner),
                          project > 0 ? QVariant(project) : nullInt},
                         QStringLiteral("BalanceID"));
    }
    qint64 entry(const QVariant &when, int type, qint64 units, int category, const QString &owner = QString(), int project = 0)
    {
        // Whole units, so entry(..., 1000, ...) reads back as 1000.
        return entry(when, type, Money::fromUnits(units), category, owner, project);
    }
};

inline Money yuan(const char *text)
{
    // value() throws std::bad_optional_access on text Money::parse rejects; only ASCII literals
    // fit, since they are read as Latin-1.
    return Money::parse(QString::fromLatin1(text)).value();
}
