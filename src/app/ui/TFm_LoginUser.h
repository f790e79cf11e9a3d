#pragma once
// "登录用户管理": the valid login users of the account set with their rights; adding, changing and
// deleting (IsValid 0). Administrator rows are neither changed nor deleted here.

#include "UserInfoStore.h"

#include <QDialog>

class DataGrid;
class QStandardItemModel;

class TFm_LoginUser : public QDialog {
    Q_OBJECT
public:
    explicit TFm_LoginUser(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // Reloads the list and makes the row of that user current (the first row when not found).
    void Reload(int userId = 0);

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();

private:
    const UserRecord *currentUser() const;

    DataGrid *m_grid;
    QStandardItemModel *m_model;
    QList<UserRecord> m_users;
};
