/*
 * Two TableSource implementations that map field names to column indexes and read values: one over
 * stored rows with a list of field names, one over a QAbstractItemModel. Both answer RecIdField
 * with the 1-based row number, and when a name matches nothing they return recIdOr(field, -1).
 */
#include "TableSource.h"

#include <QSqlQueryModel>
#include <QSqlRecord>

int RowsTableSource::fieldIndex(const QString &field) const
{
    // Names compare without regard to case; the first match wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return recIdOr(field, -1);
}

QVariant RowsTableSource::value(int row, int field) const
{
    if (field == RecIdField)
        return row + 1;
    // A negative field or a row outside the stored rows gives an invalid value.
    return field >= 0 && row >= 0 && row < m_rows.size() ? m_rows[row].value(field) : QVariant();
}

int ModelTableSource::rowCount() const
{
    if (!m_model)
        return 0;
    // A lazily fetching model (SQL) delivers all its rows for an export.
    auto *model = const_cast<QAbstractItemModel *>(m_model.data());
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    return model->rowCount();
}

int ModelTableSource::fieldIndex(const QString &field) const
{
    if (!m_model)
        return -1;
    // Lookup order: the explicit column fields, then the SQL record's names, then the
    // FieldNameRole header, then the displayed header text; the first stage with a match decides.
    for (int c = 0; c < m_columnFields.size(); ++c) {
        if (m_columnFields[c].compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    if (auto *sql = qobject_cast<const QSqlQueryModel *>(m_model.data())) {
        const int i = sql->record().indexOf(field);
        if (i >= 0)
            return i;
    }
    const int n = m_model->columnCount();
    for (int c = 0; c < n; ++c) {
        if (m_model->headerData(c, Qt::Horizontal, FieldNameRole).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    for (int c = 0; c < n; ++c) {
        // The displayed caption must match exactly, case included, unlike the earlier stages.
        if (m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == field)
            return c;
    }
    return recIdOr(field, -1);
}

QVariant ModelTableSource::value(int row, int field) const
{
    if (field == RecIdField)
        return row + 1;
    if (!m_model || field < 0)
        return QVariant();
    const QModelIndex idx = m_model->index(row, field);
    // EditRole comes first, giving the stored value rather than its display text; DisplayRole is
    // used when the model gives no edit value.
    QVariant v = idx.data(Qt::EditRole);
    if (!v.isValid())
        v = idx.data(Qt::DisplayRole);
    return v;
}
