#pragma once
// "收支管理": the income and expense journal of one account or of all accounts, narrowed by period,
// category, operator and summary, with income and expense sums and the running balance. Adds, edits
// and deletes entries (with the recomputation of the running balances), searches, and opens the
// category, custom-field and settings dialogs.

#include "CurrentLogin.h"
#include "JournalQuery.h"
#include "JournalStore.h"

#include <QWidget>

class BackgroundReader;
class CategoryTreeCombo;
class DataGrid;
class DateEdit;
class JournalModel;
class QActionGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;

class TFm_Balance : public QWidget {
    Q_OBJECT
public:
    explicit TFm_Balance(const TCurrentLogin &login, QWidget *parent = nullptr);
    ~TFm_Balance() override;

    // Rebuilds the query from the filters and reopens it, keeping the current entry.
    void ReloadJournal();
    // The period commands of "检索" and "显示所有记录".
    void ShowPeriod(JournalQuery::Period period);
    void ShowAllRecords();
    // Chooses the account filter (0 = all accounts) as the account selector does.
    void SelectAccount(int accountId);
    int currentAccountId() const { return m_accountId; }

    // The filters as the window reads them.
    JournalFilter filter() const;
    JournalModel *journalModel() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    qint64 currentBalanceId() const;

    // Commands.
    void AddEntry(int type);
    void EditCurrent();
    void DeleteSelected();
    void Search();
    void EditCategories();
    void EditCustomFields();
    void EditSettings();
    void PrintJournal();
    // "打印收据": the receipt of the current entry, an income entry, in the preview.
    void PrintReceipt();
    void ExportJournal();

private:
    void buildUi();
    QHBoxLayout *buildToolBar();
    QHBoxLayout *buildFilters();
    void buildAccountMenu();
    QHBoxLayout *buildBusyMark();
    enum class Busy { Sorting = 1, Counting = 2, Printing = 4 };
    void showBusy(Busy what, bool on);
    void applyCustomFields();
    void applyRights();
    // Lists `cond` (counted off the GUI thread) and makes the entry keepId current once it is listed.
    void openQuery(const SqlCondition &cond, qint64 keepId);
    void placeCurrent();
    qint64 entryToKeep() const;
    void placeKeptEntry();
    void scheduleRefresh();
    void refreshAfterChange();
    bool currentIsIncome() const;
    // The entries "打印收据" prints: the income entries among several selected rows, else the
    // current row's when it is an income entry.
    QVector<qint64> receiptEntries() const;
    void updateReceiptCommand();

    TCurrentLogin m_login;
    int m_accountId = 0;
    bool m_fullReload = false;
    qint64 m_keepId = 0;   // the entry to make current once the new list is read
    int m_placedRow = -1;  // the row made current meanwhile
    BalanceCustomFieldDef m_custom;
    JournalModel *m_model = nullptr;
    BackgroundReader *m_footerReader = nullptr; // footer sums
    BackgroundReader *m_printReader = nullptr;  // the rows of "打印"
    QLabel *m_busy = nullptr;
    QToolButton *m_cancelPrint = nullptr;
    int m_busyNow = 0; // Busy flags
    DataGrid *m_grid = nullptr;
    QToolButton *m_accountButton = nullptr;
    QMenu *m_accountMenu = nullptr;
    QActionGroup *m_accountGroup = nullptr;
    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    CategoryTreeCombo *m_category = nullptr;
    QComboBox *m_owner = nullptr;
    QLineEdit *m_title = nullptr;
    QMenu *m_contextMenu = nullptr;
    QToolButton *m_btnReceipt = nullptr;
    QAction *m_popReceipt = nullptr;
    QTimer *m_refresh = nullptr;
    QList<QWidget *> m_editWidgets;
    QList<QAction *> m_editActions;
};
