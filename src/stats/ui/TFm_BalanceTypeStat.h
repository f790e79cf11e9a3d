#pragma once
// "分类汇总": income or expense of one month by category, as a table with percentages and as a pie
// or bar chart. Modal; opened with the type (1 income, 2 expense).

#include "YearlyStatWindow.h"

class TFm_BalanceTypeStat : public YearlyStatWindow {
    Q_OBJECT
public:
    // On the data module's connection.
    explicit TFm_BalanceTypeStat(int type, QWidget *parent = nullptr);
    TFm_BalanceTypeStat(const Database &db, int type, QWidget *parent = nullptr);

protected:
    void ask(int year, int month, int typeIndex) override;
    void exportTable() override;
};
