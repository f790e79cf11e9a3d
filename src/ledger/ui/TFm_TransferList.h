#pragma once
// "转帐明细": the list of transfers, with edit (the transfer's edit dialog) and delete; built with the
// list-window kit.

#include "TransferStore.h"

#include <QDialog>

class QAction;
class QMenu;
class QStandardItemModel;
class DataGrid;

class TFm_TransferList : public QDialog {
    Q_OBJECT
public:
    explicit TFm_TransferList(QWidget *parent = nullptr);

    void RefreshList(); // reloads, keeping the current transfer
    int currentTransferId() const;

private:
    void EditClick();
    void DeleteClick();
    void loadRows();

    TransferStore m_store;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_actEdit = nullptr, *m_actDelete = nullptr, *m_actRefresh = nullptr, *m_actExit = nullptr;
};
