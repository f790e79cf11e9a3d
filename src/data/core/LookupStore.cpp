/*
 * Reads the id-and-name lists the windows offer, and single names by key. Each list kind maps
 * through sourceOf to a fixed table, key column and name column. read builds a SELECT from those,
 * appends an optional filter whose values are bound as parameters, and sorts by the key. Bank
 * names and the company name have their own queries, and names and withBlank reshape a list for
 * the widgets.
 */
#include "LookupStore.h"

#include <QSqlQuery>

namespace {

struct Source {
    const char *table;
    const char *key;
    const char *name;
};

// The tables behind the lists; only these names ever reach the statement text.
Source sourceOf(LookupStore::List list)
{
    switch (list) {
    case LookupStore::List::Account:
        return {"Account", "AccountID", "AccountName"};
    case LookupStore::List::Operator:
        return {"EmpInfo", "UserID", "UserName"};
    case LookupStore::List::SettlementMethod:
        return {"ClearingType", "ClearingTypeID", "ClearingTypeName"};
    case LookupStore::List::Project:
        return {"ProjectInfo", "ProjectID", "ProjectName"};
    case LookupStore::List::Counterparty:
        return {"CustomerInfo", "CustomerID", "CustomerName"};
    case LookupStore::List::Department:
        return {"DeptInfo", "DeptID", "DeptName"};
    case LookupStore::List::AssetType:
        return {"CapitalType", "CapitalTypeID", "CapitalTypeName"};
    }
    // Reached only for a value outside the enum; it falls back to the account list.
    return {"Account", "AccountID", "AccountName"};
}

QString selectText(const Source &s)
{
    return QStringLiteral("SELECT %1, %2 FROM %3").arg(QLatin1String(s.key), QLatin1String(s.name), QLatin1String(s.table));
}

} // namespace

QVector<LookupItem> LookupStore::withBlank(QVector<LookupItem> items)
{
    // The blank goes first, so index 0 of a widget filled from this list means nothing chosen.
    items.prepend({BlankId, BlankName});
    return items;
}

QStringList LookupStore::names(const QVector<LookupItem> &items)
{
    QStringList out;
    out.reserve(items.size());
    for (const LookupItem &i : items)
        out << i.name;
    return out;
}

QVector<LookupItem> LookupStore::read(List list, const QString &where, const QVariantList &params) const
{
    const Source s = sourceOf(list);
    QString sql = selectText(s);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Sorting by key gives the same order on every engine, whatever order the rows are stored in.
    sql += QStringLiteral(" ORDER BY ") + QLatin1String(s.key);
    QVector<LookupItem> out;
    QSqlQuery q = m_db.exec(sql, params);
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

QVector<LookupItem> LookupStore::accounts(Accounts which) const
{
    if (which == Accounts::All)
        return read(List::Account);
    return read(List::Account, QStringLiteral("IsDel = 0"));
}

QVector<LookupItem> LookupStore::operators() const
{
    return read(List::Operator);
}

QStringList LookupStore::operatorNames() const
{
    return names(operators());
}

QVector<LookupItem> LookupStore::operators(Operators which) const
{
    if (which == Operators::All)
        return read(List::Operator);
    return read(List::Operator, QStringLiteral("IsValid = 1"));
}

QStringList LookupStore::operatorNames(Operators which) const
{
    return names(operators(which));
}

QVector<LookupItem> LookupStore::settlementMethods() const
{
    return read(List::SettlementMethod);
}

QVector<LookupItem> LookupStore::projects() const
{
    return read(List::Project);
}

QVector<LookupItem> LookupStore::counterparties(CounterpartyKind kind) const
{
    // The kind goes in as a bound parameter; only the column name is part of the statement text.
    return read(List::Counterparty, QStringLiteral("CustomerKind = ?"), {toInt(kind)});
}

QVector<LookupItem> LookupStore::counterparties() const
{
    return read(List::Counterparty);
}

QStringList LookupStore::counterpartyNames(CounterpartyKind kind) const
{
    return names(counterparties(kind));
}

QStringList LookupStore::counterpartyNames() const
{
    return names(counterparties());
}

QStringList LookupStore::bankNames() const
{
    QStringList out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT BankName FROM BankInfo ORDER BY BankID"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        // A blank or whitespace-only name is skipped, and a repeat is dropped on exact text, so
        // the first one in BankID order is kept.
        if (!name.trimmed().isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

QVector<LookupItem> LookupStore::departments() const
{
    return read(List::Department);
}

QVector<LookupItem> LookupStore::assetTypes() const
{
    return read(List::AssetType);
}

QString LookupStore::companyName() const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT FullName, ShortName FROM CompanyInfo"));
    while (q.next()) {
        // Within a row the full name wins over the short one; a row with both empty falls through
        // to the next row, so the first row with any filled name decides.
        for (int c : {0, 1}) {
            const QString name = q.value(c).toString().trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return QString();
}

std::optional<QString> LookupStore::nameOf(List list, int id) const
{
    const Source s = sourceOf(list);
    // No IsDel or IsValid filter here, so a closed account or an invalid operator is still found;
    // only the first matching row is read.
    QSqlQuery q = m_db.exec(selectText(s) + QStringLiteral(" WHERE ") + QLatin1String(s.key) + QStringLiteral(" = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return q.value(1).toString();
}
