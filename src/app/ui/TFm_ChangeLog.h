#pragma once
// "操作日志": the change log of the account set, newest first, filtered by period, user, table and
// text, exported through the spreadsheet export. Read only: nothing in the program deletes from
// the log. It follows the writes of this and the other workstations (entries, accounts, transfers,
// receivables and payables): a moment after one it reads the log again with the same filters and
// keeps the current row; while hidden it waits until it is shown.

#include "ChangeLog.h"

#include <QTimer>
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
    DataGrid *grid() const { return m_grid; }
    // How long after a write the list is read again (writes in between are read together).
    static constexpr int RefreshDelayMs = 300;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillChoices();
    // Reads the log again with the filters; false when the read failed (the message shown or not).
    bool reload(bool quiet);
    void refreshLater();

    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    QComboBox *m_user = nullptr;
    QComboBox *m_table = nullptr;
    QLineEdit *m_text = nullptr;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTimer m_refresh;
    bool m_stale = false; // a write happened while hidden
};
