#pragma once
// "按项目汇总": income and expense of a date range by project. Modal.

#include "StatTable.h"

#include <QDialog>

class Database;
class StatComputation;
class DataGrid;
class QLabel;
class DateEdit;
class StatTableModel;

class TFm_ProjectStat : public QDialog {
    Q_OBJECT
public:
    explicit TFm_ProjectStat(QWidget *parent = nullptr);
    explicit TFm_ProjectStat(const Database &db, QWidget *parent = nullptr);

    const StatTable &table() const;

public slots:
    void BtnStatClick();  // "统计(&S)"

private:
    StatComputation *m_calc = nullptr;
    const Database &m_db;
    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_uncounted = nullptr; // "不参与统计的分类" line
    StatTableModel *m_model = nullptr;
};
