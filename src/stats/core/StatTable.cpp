/*
 * Turns each statistic's rows into a StatTable of named fields and serves such a table to grids
 * through StatTableModel. Each fromRows overload fixes the field list for its row type, numbers
 * rows from 1 in RecId, and wraps amounts so an empty optional becomes an invalid QVariant.
 * StatTableModel keeps the field list it was built with; setTable replaces the rows and rearranges
 * them by field name when the incoming table's fields differ. Lookups by field name ignore letter
 * case.
 */
#include "StatTable.h"

namespace {
// An absent amount becomes an invalid QVariant, so the grid shows an empty cell and
// XlsxWriter::writeValue writes nothing there.
QVariant amount(const std::optional<Money> &m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}
QVariant amount(Money m)
{
    return QVariant::fromValue(m);
}
} // namespace

// Linear search; the first field that matches in any letter case wins.
int StatTable::fieldIndex(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An unknown field, a row out of range, or a row shorter than the field list all give an invalid
// QVariant.
QVariant StatTable::value(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    return i >= 0 && row >= 0 && row < rows.size() ? rows[row].value(i) : QVariant();
}

StatTable StatTable::fromRows(const QVector<StatSummary::CategoryRow> &rows)
{
    StatTable t{{QStringLiteral("RecId"), QStringLiteral("TypeName"), QStringLiteral("Money"), QStringLiteral("Percent")}, {}};
    // n starts at 0 and is pre-incremented, so the first row's RecId is 1.
    int n = 0;
    for (const auto &r : rows)
        t.rows.append({++n, r.TypeName, amount(r.money), r.Percent});
    return t;
}

StatTable StatTable::fromRows(const QVector<StatSummary::ProjectRow> &rows)
{
    StatTable t{{QStringLiteral("RecId"), QStringLiteral("ProjectID"), QStringLiteral("ProjectName"), QStringLiteral("Income"),
                 QStringLiteral("Payout")},
                {}};
    int n = 0;
    for (const auto &r : rows)
        t.rows.append({++n, r.ProjectID, r.ProjectName, amount(r.Income), amount(r.Payout)});
    return t;
}

StatTable StatTable::fromRows(const QVector<StatSummary::UserRow> &rows)
{
    StatTable t{{QStringLiteral("RecId"), QStringLiteral("UserNum"), QStringLiteral("UserName"), QStringLiteral("Income"),
                 QStringLiteral("Payout"), QStringLiteral("Balance")},
                {}};
    int n = 0;
    // UserNum is kept as a column but always holds an invalid QVariant.
    for (const auto &r : rows)
        t.rows.append({++n, QVariant(), r.UserName, amount(r.Income), amount(r.Payout), amount(r.Balance)});
    return t;
}

StatTable StatTable::fromRows(const QVector<StatSummary::TrendRow> &rows)
{
    StatTable t{{QStringLiteral("RecId"), QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("Income"),
                 QStringLiteral("Payout"), QStringLiteral("Balance"), QStringLiteral("Title")},
                {}};
    int n = 0;
    // Balance stays invalid for months without entries, while Income and Payout always hold Money,
    // zero included.
    for (const auto &r : rows)
        t.rows.append({++n, r.Year, r.Month, amount(r.Income), amount(r.Payout), amount(r.Balance), r.Title});
    return t;
}

StatTable StatTable::fromRows(const QVector<StatSummary::YearRow> &rows)
{
    StatTable t;
    // Fifteen fields: RecId, TypeName, the twelve month names in yearMonthFields order, then
    // Total.
    t.fields << QStringLiteral("RecId") << QStringLiteral("TypeName") << StatSummary::yearMonthFields() << QStringLiteral("Total");
    int n = 0;
    for (const auto &r : rows) {
        QVariantList v{++n, r.TypeName};
        // Every month is stored as Money, so a month without entries holds 0 rather than an empty
        // value.
        for (const Money &m : r.months)
            v << amount(m);
        v << amount(r.Total);
        t.rows.append(v);
    }
    return t;
}

StatTableModel::StatTableModel(const QStringList &fields, QObject *parent)
    : QAbstractTableModel(parent)
{
    // The columns are fixed here; setTable never changes them.
    m_table.fields = fields;
}

void StatTableModel::setTable(const StatTable &table)
{
    // The reset brackets the whole replacement so attached views drop their cached rows and ask
    // for counts again.
    beginResetModel();
    m_table.rows = table.rows;
    // QStringList comparison is case-sensitive, so fields that differ only in letter case also
    // take the remapping path; a model field the table lacks gets an invalid value, and table
    // fields the model lacks are dropped.
    if (table.fields != m_table.fields) {
        // Rows of another shape: keep the columns, take the values by field name.
        m_table.rows.clear();
        for (int r = 0; r < table.rows.size(); ++r) {
            QVariantList v;
            for (const QString &f : std::as_const(m_table.fields))
                v << table.value(r, f);
            m_table.rows.append(v);
        }
    }
    endResetModel();
}

int StatTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int StatTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.fields.size());
}

QVariant StatTableModel::data(const QModelIndex &index, int role) const
{
    // Roles other than display and edit give nothing, so this model supplies no alignment, font or
    // tooltip data; a column past the row's list gives an invalid value.
    if (!index.isValid() || index.row() >= m_table.rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_table.rows[index.row()].value(index.column());
}

QVariant StatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections within the field list have a header value.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_table.fields.size())
        return QVariant();
    // FieldNameRole returns the same name as the display text, so readers of the model can find
    // columns by field name.
    if (role == Qt::DisplayRole || role == FieldNameRole)
        return m_table.fields[section];
    return QVariant();
}
