#pragma once
// "操作日志": the change log of the account set, newest first, filtered by period, user, table and
// text, exported through the spreadsheet export. Read only: nothing in the program deletes from
// the log.

#include "ChangeLog.h"

#include <QWidget>

class DataGrid;
class DateEdit;
class QComboBox;
class QLineEdit;
class QStandardItemModel;

class TFm_ChangeLog : public QWidget {
    Q_OBJECT
public:
    explicit TFm_ChangeLog(QWidget *parent = nullptr);

    // Reads the log again with the filters ("查询(&Q)").
    void SearchClick();
    void ExportClick();
    ChangeLog::Filter filter() const;
    int rowCount() const;

private:
    void fillChoices();

    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    QComboBox *m_user = nullptr;
    QComboBox *m_table = nullptr;
    QLineEdit *m_text = nullptr;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};
