#pragma once
// The result rows of a statistic as a table of named fields (the window's memory table): what its
// grid shows, its export writes and its report prints. "RecId" is the 1-based row number; an empty
// amount is an invalid QVariant, an amount a QVariant holding Money.

#include "StatSummary.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct StatTable {
    QStringList fields;
    QVector<QVariantList> rows;

    int fieldIndex(const QString &field) const;  // any letter case; -1 when unknown
    QVariant value(int row, const QString &field) const;

    // dxMStat: RecId, TypeName, Money, Percent.
    static StatTable fromRows(const QVector<StatSummary::CategoryRow> &rows);
    // dxM_ProjectStat: RecId, ProjectID, ProjectName, Income, Payout.
    static StatTable fromRows(const QVector<StatSummary::ProjectRow> &rows);
    // dxM_UserStat: RecId, UserNum (never filled), UserName, Income, Payout, Balance.
    static StatTable fromRows(const QVector<StatSummary::UserRow> &rows);
    // Dxm_Stat: RecId, Year, Month, Income, Payout, Balance, Title.
    static StatTable fromRows(const QVector<StatSummary::TrendRow> &rows);
    // dxM_YearStat: RecId, TypeName, January .. December, Total.
    static StatTable fromRows(const QVector<StatSummary::YearRow> &rows);
};

// A StatTable for a grid: one column per field, the field names as header texts (and as
// FieldNameRole data), the values in EditRole and DisplayRole.
class StatTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int FieldNameRole = Qt::UserRole + 100; // as ModelTableSource reads it

    explicit StatTableModel(const QStringList &fields, QObject *parent = nullptr);
    void setTable(const StatTable &table);  // keeps the columns; the fields must match
    const StatTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    StatTable m_table;
};
