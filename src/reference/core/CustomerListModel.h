#pragma once
// The counterparty rows of the register window as a table model: one column per field, the field
// name as header text (DataGrid finds its columns by it).

#include "CustomerStore.h"

#include <QAbstractTableModel>

class CustomerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CustomerListModel(QObject *parent = nullptr);

    static const QStringList &fieldNames();
    void setRows(QVector<CustomerRecord> rows);
    const QVector<CustomerRecord> &rows() const { return m_rows; }
    const CustomerRecord &record(int row) const { return m_rows.at(row); }
    int rowOf(int customerId) const; // -1 when not listed

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<CustomerRecord> m_rows;
};
