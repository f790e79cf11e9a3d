#pragma once
// "收支科目维护": the income and expense category trees with the category editor. Modal.

#include "CategoryTree.h"

#include <QDialog>
#include <QSet>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;
class DataGrid;

class TFm_BalanceType : public QDialog {
    Q_OBJECT
public:
    // On the data module's connection.
    explicit TFm_BalanceType(QWidget *parent = nullptr);
    TFm_BalanceType(const Database &db, QWidget *parent = nullptr);

    // Selects the node of a category (0: nothing happens); false when it is not in the tree.
    bool selectCategory(int balanceTypeId);
    int currentCategoryId() const; // 0 for a root or nothing

private:
    void buildUi();
    QWidget *buildEditor(); // the editor of a category, beside the tree
    void FormShow();
    void buildTree(int selectId, int selectRootType);
    void addChildren(QTreeWidgetItem *parent, int type, int parentId);
    QTreeWidgetItem *findItem(int id) const;
    void onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void showRootList(int type);
    void showEditor(const CategoryRecord &rec);
    void updateCommands();
    void discardPending(QTreeWidgetItem *item);
    void treeContextMenu(const QPoint &pos);
    void AddSiblingClick();
    void AddChildClick();
    void MoveClick(int direction);
    void DeleteClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void reportError(const std::exception &e);

    const Database &m_db;
    CategoryTree m_tree;
    QTreeWidget *m_treeView = nullptr;
    QStackedWidget *m_stack = nullptr;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_listModel = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_typeText = nullptr;
    QLineEdit *m_remark = nullptr;
    QCheckBox *m_isStat = nullptr;
    QCheckBox *m_isSystem = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QLabel *m_status = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_actAdd = nullptr, *m_actDelete = nullptr, *m_actUp = nullptr, *m_actDown = nullptr, *m_actExit = nullptr;
    QAction *m_nAddSibling = nullptr, *m_nAddChild = nullptr, *m_nUp = nullptr, *m_nDown = nullptr, *m_nDelete = nullptr;
    bool m_loading = false;
    bool m_dirty = false;
    int m_editId = 0;
};
