/*
 * Builds the balance search's SQL condition from the dialog input, adding one clause with its
 * bound values only for each field that was set, and reads the dialog's amount inputs.
 */
#include "BalanceSearchCondition.h"

#include "Database.h"

namespace BalanceSearchCondition {

SqlCondition build(const Database &db, const BalanceSearchInput &in)
{
    SqlCondition c;
    if (in.from.isValid())
        c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(in.from)});
    if (in.to.isValid())
        c.add(QStringLiteral("A.BalanceDate <= ?"), {db.toDb(in.to)});
    if (in.balanceTypeId > 0)
        c.add(QStringLiteral("A.BalanceTypeID = ?"), {in.balanceTypeId});
    if (in.accountId > 0)
        c.add(QStringLiteral("A.AccountID = ?"), {in.accountId});
    // The owner is trimmed before the emptiness test, so spaces alone set no condition; the title
    // below is tested untrimmed.
    const QString owner = in.owner.trimmed();
    if (!owner.isEmpty())
        c.add(db.likeClause(QStringLiteral("A.Owner")), {Database::containsPattern(owner)});
    // A summary of any length, one Chinese character included, is matched as a whole.
    if (!in.title.isEmpty())
        c.add(db.likeClause(QStringLiteral("A.Title")), {Database::containsPattern(in.title)});
    // The one typed text is searched in CustomField1 to CustomField5: five LIKE clauses joined by
    // OR inside one pair of parentheses, with the same pattern bound five times, once per
    // placeholder.
    if (!in.custom.isEmpty()) {
        QStringList ors;
        QVariantList values;
        const QString pattern = Database::containsPattern(in.custom);
        for (int i = 1; i <= 5; ++i) {
            ors << QStringLiteral("(") + db.likeClause(QStringLiteral("A.CustomField%1").arg(i)) + QStringLiteral(")");
            values << pattern;
        }
        c.add(QStringLiteral("(") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(")"), values);
    }
    // Zero means unset, so neither bound can be exactly zero; both comparisons are strict.
    if (!in.moreThan.isZero())
        c.add(QStringLiteral("A.Money > ?"), {db.toDb(in.moreThan)});
    if (!in.lessThan.isZero())
        c.add(QStringLiteral("A.Money < ?"), {db.toDb(in.lessThan)});
    return c;
}

std::optional<Money> parseAmount(const QString &text)
{
    // Blank text reads as zero (no condition); over AmountMaxLength (9) characters gives nullopt
    // before Money::parse is tried.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    if (t.size() > AmountMaxLength)
        return std::nullopt;
    return Money::parse(t);
}

} // namespace BalanceSearchCondition
