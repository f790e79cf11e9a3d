/*
 * Builds the SQL that keeps BalanceStatMonth in step with Balance, and refills that table from
 * scratch. Each trigger upserts one row per affected entry: its month, category, project, operator
 * and side form the key, and Total and Entries are added to what is already stored. An insert adds
 * the NEW row, a delete adds the OLD row negated, and an update of a listed column does both.
 * Example: moving an entry of 50 from category 3 to category 4 adds (…3…, -50, -1) and then (…4…,
 * 50, 1). Rows are never removed, so a group whose entries are all gone keeps a row with Entries
 * 0.
 */
#include "StatMonthSums.h"

#include "Database.h"

namespace StatMonthSums {

namespace {

const QString Columns = QStringLiteral("Month, BalanceTypeID, ProjectID, Owner, IsIncome, Total, Entries");
const QString Key = QStringLiteral("Month, BalanceTypeID, ProjectID, Owner, IsIncome");

// The key and the amounts of one entry row (NEW or OLD), subtracted when `negate`.
QString values(const Database &db, const QString &r, bool negate)
{
    // NULL keys become -1 or '' because NULLs never collide in a unique key, so the ON CONFLICT
    // upsert would otherwise insert a new row for every entry. %3 prefixes the amount with a minus
    // sign, and %4 is the change in Entries.
    return QStringLiteral("(%2, COALESCE(%1.BalanceTypeID, -1), COALESCE(%1.ProjectID, -1), COALESCE(%1.Owner, ''), "
                          "CASE WHEN %1.Type = 1 THEN 1 ELSE 0 END, %3COALESCE(%1.Money, 0), %4)")
        .arg(r, db.sql().monthKey(r + QStringLiteral(".BalanceDate")), negate ? QStringLiteral("-") : QString(),
             negate ? QStringLiteral("-1") : QStringLiteral("1"));
}

} // namespace

bool kept(const Database &db)
{
    // Only these two engines get triggers, so on any other engine rebuild does nothing.
    return db.dialect() == Dialect::SQLite || db.dialect() == Dialect::PostgreSQL;
}

QStringList triggers(const Database &db)
{
    const QString insert = QStringLiteral("INSERT INTO BalanceStatMonth (%1) VALUES ").arg(Columns);
    const QString columns = QStringLiteral("BalanceDate, Type, Money, BalanceTypeID, ProjectID, Owner");
    switch (db.dialect()) {
    case Dialect::SQLite: {
        const QString add = QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET Total = Total + excluded.Total, "
                                           "Entries = Entries + excluded.Entries;").arg(Key);
        // The update trigger fires only when one of the summed or key columns changes, so edits to
        // other columns such as Title leave the sums alone.
        return {QStringLiteral("CREATE TRIGGER TR_BalanceStatMonth_Insert AFTER INSERT ON Balance BEGIN ") + insert
                    + values(db, QStringLiteral("NEW"), false) + add + QStringLiteral(" END"),
                QStringLiteral("CREATE TRIGGER TR_BalanceStatMonth_Delete AFTER DELETE ON Balance BEGIN ") + insert
                    + values(db, QStringLiteral("OLD"), true) + add + QStringLiteral(" END"),
                QStringLiteral("CREATE TRIGGER TR_BalanceStatMonth_Update AFTER UPDATE OF %1 ON Balance BEGIN ").arg(columns)
                    + insert + values(db, QStringLiteral("OLD"), true) + add + QLatin1Char(' ') + insert
                    + values(db, QStringLiteral("NEW"), false) + add + QStringLiteral(" END")};
    }
    case Dialect::PostgreSQL: {
        // PostgreSQL's upsert has to qualify the stored row with the table name to tell it apart
        // from EXCLUDED.
        const QString add = QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET Total = BalanceStatMonth.Total + EXCLUDED.Total, "
                                           "Entries = BalanceStatMonth.Entries + EXCLUDED.Entries;").arg(Key);
        // A single row function serves all three operations: TG_OP skips the OLD half on insert
        // and the NEW half on delete. Its return value is ignored for an AFTER trigger.
        return {QStringLiteral("CREATE OR REPLACE FUNCTION balance_stat_month() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF TG_OP <> 'INSERT' THEN ")
                    + insert + values(db, QStringLiteral("OLD"), true) + add + QStringLiteral(" END IF; IF TG_OP <> 'DELETE' THEN ")
                    + insert + values(db, QStringLiteral("NEW"), false) + add + QStringLiteral(" END IF; RETURN NULL; END $$"),
                QStringLiteral("CREATE TRIGGER TR_BalanceStatMonth AFTER INSERT OR DELETE OR UPDATE OF %1 ON Balance "
                               "FOR EACH ROW EXECUTE FUNCTION balance_stat_month()").arg(columns)};
    }
    default:
        break;
    }
    return {};
}

void rebuild(const Database &db)
{
    if (!kept(db))
        return;
    Database::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM BalanceStatMonth"));
    // The grouping repeats the key expressions of values(), so the rebuilt rows match what the
    // triggers would have produced. Both statements commit together, so a reader never sees the
    // table empty.
    db.exec(QStringLiteral("INSERT INTO BalanceStatMonth (%1) SELECT %2, COALESCE(BalanceTypeID, -1), COALESCE(ProjectID, -1), "
                           "COALESCE(Owner, ''), CASE WHEN Type = 1 THEN 1 ELSE 0 END, SUM(COALESCE(Money, 0)), COUNT(*) "
                           "FROM Balance GROUP BY %2, COALESCE(BalanceTypeID, -1), COALESCE(ProjectID, -1), COALESCE(Owner, ''), "
                           "CASE WHEN Type = 1 THEN 1 ELSE 0 END")
                .arg(Columns, db.sql().monthKey(QStringLiteral("BalanceDate"))));
    tx.commit();
}

} // namespace StatMonthSums
