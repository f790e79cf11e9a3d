/*
 * Presents a vector of CustomerRecord as a flat, read-only table whose columns follow
 * fieldNames(). columnCount, headerData and the data() switch all rely on that one order, so a
 * field added to one of them must be added to all three. setRows replaces the whole list with a
 * model reset.
 */
#include "CustomerListModel.h"

CustomerListModel::CustomerListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

const QStringList &CustomerListModel::fieldNames()
{
    static const QStringList names{QStringLiteral("CustomerID"),   QStringLiteral("CustomerName"), QStringLiteral("ContactMan"),
                                   QStringLiteral("ContactPhone"), QStringLiteral("MobilePhone"),  QStringLiteral("Address"),
                                   QStringLiteral("ZipCode"),      QStringLiteral("Url"),          QStringLiteral("Email"),
                                   QStringLiteral("OICQ"),         QStringLiteral("MSN"),          QStringLiteral("FaxNum"),
                                   QStringLiteral("Remark"),       QStringLiteral("GroupID")};
    return names;
}

void CustomerListModel::setRows(QVector<CustomerRecord> rows)
{
    // The reset makes attached views drop their rows and read them again, so no index into the old
    // list stays in use.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CustomerListModel::rowOf(int customerId) const
{
    // A linear search that returns the first row with that key.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].CustomerID == customerId)
            return i;
    return -1;
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes have no rows, which keeps the table flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CustomerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fieldNames().size());
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    // Only the display and edit roles carry values, and both give the same raw field value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const CustomerRecord &r = m_rows.at(index.row());
    switch (index.column()) {
    case 0: return r.CustomerID;
    case 1: return r.CustomerName;
    case 2: return r.ContactMan;
    case 3: return r.ContactPhone;
    case 4: return r.MobilePhone;
    case 5: return r.Address;
    case 6: return r.ZipCode;
    case 7: return r.Url;
    case 8: return r.Email;
    case 9: return r.OICQ;
    case 10: return r.MSN;
    case 11: return r.FaxNum;
    case 12: return r.Remark;
    case 13: return r.GroupID;
    default: return {};
    }
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Column headers are the field names themselves, not captions; other sections and orientations
    // fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fieldNames().size())
        return fieldNames().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
