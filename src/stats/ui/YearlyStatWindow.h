#pragma once
// The frame of the statistics windows that sum one year (or one month of it) by category: a
// table page with the year (and month) and type under the grid, "统计(&S)", "导出(&E)" and
// "关闭(&C)", and a chart page. A window names its grid columns and reads its rows. Modal.

#include "DataGridColumn.h"
#include "StatTable.h"
#include "TChartPage.h"

#include <QDialog>

class Database;
class DataGrid;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class StatComputation;
class StatTableModel;

class YearlyStatWindow : public QDialog {
    Q_OBJECT
public:
    const StatTable &table() const;
    TChartPage *chartPage() const { return m_chart; }

public slots:
    void BtnStatClick();    // "统计(&S)"
    void BtnExportClick();  // "导出(&E)"

protected:
    struct Setup {
        QString objectName;
        QString title;
        QSize size;
        QStringList fields;             // of the table's model
        QList<DataGridColumn> columns;
        bool withMonth = false;         // a month after the year ("SpinEdit2")
        QStringList typeItems;          // of "CbxType"
        int typeIndex = 0;
        TChartPage::Options chart;
        bool showTableAfterStat = false;
    };
    // What one computation shows: the table and the chart's title and rows.
    struct Reading {
        StatTable table;
        QString chartTitle;
        QStringList labels;
        QVector<double> values;
        QString uncounted;              // the "不参与统计的分类" line
    };

    YearlyStatWindow(const Database &db, const Setup &setup, QWidget *parent);
    // As the window is shown: this year (and month) and one computation. Called by the window's
    // constructor once it can read.
    void start();
    // Asks for the rows of the chosen year, month (1-12; 0 without a month) and type index through
    // computation(), which hands them (none after a failed read) to the window; the window shows
    // them with show().
    virtual void ask(int year, int month, int typeIndex) = 0;
    void show(const Reading &reading);
    virtual void exportTable() = 0;
    StatComputation *computation() const { return m_calc; }

private:
    Setup m_setup;
    StatComputation *m_calc = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_uncounted = nullptr; // "不参与统计的分类" line
    StatTableModel *m_model = nullptr;
    QSpinBox *m_year = nullptr;
    QSpinBox *m_month = nullptr;
    QComboBox *m_type = nullptr;
    TChartPage *m_chart = nullptr;
};
