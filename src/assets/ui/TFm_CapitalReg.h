#pragma once
// "资产登记": the asset register (child window of the main window). The grid shows every asset with
// its type name and the footer sums of "原值" and "现值"; add, delete, edit and the type window need
// the capital edit right, viewing and printing do not.

#include "CapitalStore.h"
#include "CurrentLogin.h"

#include <QWidget>

class QAction;
class QStandardItemModel;
class DataGrid;

class TFm_CapitalReg : public QWidget {
    Q_OBJECT
public:
    explicit TFm_CapitalReg(const TCurrentLogin &login, QWidget *parent = nullptr);
    ~TFm_CapitalReg() override;

    DataGrid *grid() const { return m_grid; }
    void reload(int selectId = 0);
    int currentId() const;

    void AddClick();
    void DeleteClick();
    void EditClick();
    void TypeClick();
    void PrintClick();
    void ExportClick();

private:
    bool canEdit() const { return m_login.has(Right::EditAssets); }

    TCurrentLogin m_login;
    CapitalStore m_store;
    QVector<CapitalRecord> m_rows;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};
