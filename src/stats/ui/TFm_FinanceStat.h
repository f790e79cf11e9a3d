#pragma once
// "统计": income, expense and their difference per calendar month over a range of months, as a table
// and as a bar or line chart ("收入" red, "支出" blue), with its own spreadsheet export. Modal.

#include "StatTable.h"

#include <QDialog>

class Database;
class StatComputation;
class DataGrid;
class QLabel;
class QTabWidget;
class StatTableModel;
class TChartPage;

class TFm_FinanceStat : public QDialog {
    Q_OBJECT
public:
    // The three month keys ("202401"): the first month, the month after the last, the last month.
    TFm_FinanceStat(const Database &db, const QString &firstKey, const QString &monthAfterKey, const QString &lastKey,
                    QWidget *parent = nullptr);

    const StatTable &table() const;
    const QVector<StatSummary::TrendRow> &rows() const { return m_rows; }
    TChartPage *chartPage() const { return m_chart; }
    DataGrid *grid() const { return m_grid; }

public slots:
    void BtnExportClick();  // "导出(&E)"

private:
    void showRows(const QVector<StatSummary::TrendRow> &rows);
    StatComputation *m_calc = nullptr;
    void compute();

    const Database &m_db;
    QDate m_start, m_end;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_uncounted = nullptr; // "不参与统计的分类" line
    StatTableModel *m_model = nullptr;
    TChartPage *m_chart = nullptr;
    QVector<StatSummary::TrendRow> m_rows;
};
