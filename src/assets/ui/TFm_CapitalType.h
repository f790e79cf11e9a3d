#pragma once
// "资产分类维护": the asset types. Add, delete (refused while assets still have the type), edit
// (on an empty list: add), with the same commands in the context menu; built with the list-window kit.

#include "CapitalStore.h"

#include <QDialog>

class QStandardItemModel;
class DataGrid;

class TFm_CapitalType : public QDialog {
    Q_OBJECT
public:
    explicit TFm_CapitalType(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

    void AddClick();
    void DeleteClick();
    void EditClick();

private:
    // Reads the types again, on `selectId` when given, else on the current type (the first when
    // it is gone).
    void reload(int selectId = 0);
    void loadRows();
    int currentId() const;

    CapitalStore m_store;
    QVector<CapitalTypeRecord> m_rows;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};
