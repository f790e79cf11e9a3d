#pragma once
// The outstanding amounts per counterparty of receivables ("应收款统计(按客户)") or payables
// ("应付款统计(按供应商)"): the sums per name and, on a second page "账龄分析", the outstanding
// amount split by the age of the debt; name filter, print and export of the page shown.

#include "OutstandingStore.h"

#include <QWidget>

class DataGrid;
class QLineEdit;
class QStandardItemModel;
class QTabWidget;

class TFm_OutstandingReport : public QWidget {
    Q_OBJECT
public:
    TFm_OutstandingReport(const DebtBook &book, QWidget *parent = nullptr);

    // Reads both pages again with the typed name filter ("汇总(&F)").
    void SumClick();
    void PrintClick();
    void ExportClick();
    const QVector<OutstandingRow> &rows() const { return m_rows; }
    const QVector<AgingRow> &agingRows() const { return m_aging; }

private:
    const DebtBook &m_book;
    OutstandingStore m_store;
    QDate m_today;
    QVector<OutstandingRow> m_rows;
    QVector<AgingRow> m_aging;
    QLineEdit *m_name = nullptr;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    DataGrid *m_agingGrid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QStandardItemModel *m_agingModel = nullptr;
};
