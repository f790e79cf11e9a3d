#pragma once
// "帐户管理": the account list (child window of the main window). Add, edit, delete, transfers, the
// transfer list, printing and the recomputation of the current account.

#include "AccountStore.h"
#include "CurrentLogin.h"

#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QStandardItemModel;
class DataGrid;

class TFm_AccountManage : public QWidget {
    Q_OBJECT
public:
    explicit TFm_AccountManage(const TCurrentLogin &login, QWidget *parent = nullptr);
    ~TFm_AccountManage() override;

    // Reloads the list and moves back to the account that was current (when it is still there).
    void RefreshAccountList();
    int currentAccountId() const; // 0 when the list is empty

private:
    QAction *addAction(QToolBar *bar, const QString &name, const QString &text);
    void AddClick();
    void EditClick();
    void DeleteClick();
    void TransferClick();
    void TransferListClick();
    void PrintClick();
    void RecalcClick();
    void loadRows();
    void selectAccount(int accountId);

    TCurrentLogin m_login;
    AccountStore m_store;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_actAdd = nullptr, *m_actDelete = nullptr, *m_actEdit = nullptr, *m_actTransfer = nullptr;
    QAction *m_actTransferList = nullptr, *m_actPrint = nullptr, *m_actExit = nullptr, *m_actRecalc = nullptr;
};
