#pragma once
// "按经办人员统计": income, expense and their difference of a date range by operator (the entries'
// Owner), with a printed report and an export. Modal.

#include "StatTable.h"

#include <QDate>
#include <QDialog>

#include <optional>

class Database;
class StatComputation;
class DataGrid;
class QLabel;
class DateEdit;
class StatTableModel;

class TFm_UserStat : public QDialog {
    Q_OBJECT
public:
    explicit TFm_UserStat(QWidget *parent = nullptr);
    explicit TFm_UserStat(const Database &db, QWidget *parent = nullptr);

    const StatTable &table() const;
    const QVector<StatSummary::UserRow> &rows() const { return m_rows; }

public slots:
    void BtnSearchClick();  // "检索(&S)"
    void BtnPrintClick();   // "打印(&P)"
    void BtnExportClick();  // "导出(&E)"

private:
    // The company the print and the sheet are headed by; nothing (the reason shown) when unread.
    std::optional<QString> companyName();

    StatComputation *m_calc = nullptr;
    const Database &m_db;
    DateEdit *m_begin = nullptr;
    DateEdit *m_end = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_uncounted = nullptr; // "不参与统计的分类" line
    StatTableModel *m_model = nullptr;
    QVector<StatSummary::UserRow> m_rows;
    QDate m_rowsFrom, m_rowsTo;   // the period the rows were computed for
};
