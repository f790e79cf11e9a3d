#pragma once
// "年度收支分类汇总表": one row per category, one column per month of a year and the year total
// (income positive, expense negative), as a table and as a pie or bar chart, with its own
// spreadsheet export. Modal.

#include "YearlyStatWindow.h"

class TFm_YearStat : public YearlyStatWindow {
    Q_OBJECT
public:
    explicit TFm_YearStat(QWidget *parent = nullptr);
    explicit TFm_YearStat(const Database &db, QWidget *parent = nullptr);

    const QVector<StatSummary::YearRow> &rows() const { return m_rows; }

protected:
    void ask(int year, int month, int typeIndex) override;
    void exportTable() override;

private:
    QVector<StatSummary::YearRow> m_rows;
    int m_rowsYear = 0, m_rowsKind = 0;   // what the rows were computed for
};
