#pragma once
// "操作日志": the change log of the account set, newest first, filtered by period, user, table and
// text, exported through the spreadsheet export. Read only: nothing in the program deletes from
// the log. It follows the writes of this and the other workstations (entries, accounts, transfers,
// receivables and payables): a moment after one it reads the log again with the same filters and
// keeps the current row; while hidden it waits until it is shown. The log is read off the GUI thread
// ("正在统计…" meanwhile); a newer search drops the answer to the older one. The list says what each
// write changed in words (ChangeLog::summary); below it the current row's fields stand before and
// after side by side under their captions, the changed ones marked.

#include "BackgroundReader.h"
#include "ChangeLog.h"
#include "ChangeLogDetail.h"
#include "ListLoader.h"

#include <QTimer>
#include <QWidget>

class DataGrid;
class DateEdit;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTableWidget;

class TFm_ChangeLog : public QWidget {
    Q_OBJECT
public:
    explicit TFm_ChangeLog(QWidget *parent = nullptr);
    ~TFm_ChangeLog() override;

    // Reads the log again with the filters ("查询(&Q)"), off the GUI thread.
    void SearchClick();
    bool isBusy() const { return m_loader->isBusy() || m_choices->isBusy(); }
    void ExportClick();
    ChangeLog::Filter filter() const;
    int rowCount() const;
    DataGrid *grid() const { return m_grid; }
    QTableWidget *detail() const { return m_detail; }
    // How long after a write the list is read again (writes in between are read together).
    static constexpr int RefreshDelayMs = 300;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillChoices();
    // Starts reading the log again with the filters; a failed read shows its message unless `quiet`.
    // False when a half-typed date keeps the list as it is.
    bool reload(bool quiet);
    void showRows(const QVector<ChangeLog::Row> &rows);
    void refreshLater();
    void showDetail(int row);

    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    QComboBox *m_user = nullptr;
    QComboBox *m_table = nullptr;
    QLineEdit *m_text = nullptr;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTableWidget *m_detail = nullptr;
    ChangeLog::KeyNames m_names; // read with the rows shown
    ListLoader<BackgroundReader> *m_loader = nullptr;  // the list
    ListLoader<BackgroundReader> *m_choices = nullptr; // the users and tables to filter by
    QTimer m_refresh;
    bool m_stale = false; // a write happened while hidden
};
