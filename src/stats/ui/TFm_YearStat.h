#pragma once
// "年度收支分类汇总表": one row per category, one column per month of a year and the year total
// (income positive, expense negative), as a table and as a pie or bar chart, with its own
// spreadsheet export. Modal.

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

class TFm_YearStat : public QDialog {
    Q_OBJECT
public:
    explicit TFm_YearStat(QWidget *parent = nullptr);
    explicit TFm_YearStat(const Database &db, QWidget *parent = nullptr);

    const StatTable &table() const;
    const QVector<StatSummary::YearRow> &rows() const { return m_rows; }
    TChartPage *chartPage() const { return m_chart; }

public slots:
    void BtnStatClick();    // "统计(&S)"
    void BtnExportClick();  // "导出(&E)"

private:
    void showRows(int year, const QVector<StatSummary::YearRow> &rows);
    StatComputation *m_calc = nullptr;
    const Database &m_db;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grid = nullptr;
    StatTableModel *m_model = nullptr;
    QSpinBox *m_year = nullptr;
    QComboBox *m_type = nullptr;
    TChartPage *m_chart = nullptr;
    QVector<StatSummary::YearRow> m_rows;
};
