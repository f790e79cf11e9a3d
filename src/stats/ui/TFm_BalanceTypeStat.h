#pragma once
// "分类汇总": income or expense of one month by category, as a table with percentages and as a pie
// or bar chart. Modal; opened with the type (1 income, 2 expense).

#include "StatTable.h"

#include <QDialog>

class Database;
class StatComputation;
class DataGrid;
class QComboBox;
class QSpinBox;
class QTabWidget;
class StatTableModel;
class TChartPage;

class TFm_BalanceTypeStat : public QDialog {
    Q_OBJECT
public:
    // On the data module's connection.
    explicit TFm_BalanceTypeStat(int type, QWidget *parent = nullptr);
    TFm_BalanceTypeStat(const Database &db, int type, QWidget *parent = nullptr);

    const StatTable &table() const;
    TChartPage *chartPage() const { return m_chart; }

public slots:
    void BtnStatClick();    // "统计(&S)"
    void BtnExportClick();  // "导出(&E)"

private:
    void showRows(const QVector<StatSummary::CategoryRow> &rows);
    StatComputation *m_calc = nullptr;
    const Database &m_db;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grid = nullptr;
    StatTableModel *m_model = nullptr;
    QSpinBox *m_year = nullptr;
    QSpinBox *m_month = nullptr;
    QComboBox *m_type = nullptr;
    TChartPage *m_chart = nullptr;
};
