#pragma once
// The outstanding amounts per counterparty of receivables ("应收款统计(按客户)") or payables
// ("应付款统计(按供应商)"): the sums per name and, on a second page "账龄分析", the outstanding
// amount split by the age of the debt; name filter, print and export of the page shown. Both pages
// are read off the GUI thread ("正在统计…" meanwhile); a new filter drops the answer still awaited.

#include "BackgroundReader.h"
#include "ListLoader.h"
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

    // Reads both pages again with the typed name filter ("汇总(&F)"), off the GUI thread.
    void SumClick();
    bool isBusy() const { return m_loader->isBusy(); }
    void PrintClick();
    void ExportClick();
    const QVector<OutstandingRow> &rows() const { return m_rows; }
    const QVector<AgingRow> &agingRows() const { return m_aging; }

private:
    struct Pages {
        QVector<OutstandingRow> rows;
        QVector<AgingRow> aging;
    };
    void showPages(const Pages &pages, const QDate &today);

    const DebtBook &m_book;
    ListLoader<BackgroundReader> *m_loader = nullptr;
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
