#pragma once
// The list window of a reference list (banks, settlement methods, summary phrases, departments,
// operators, projects), configured by its RefListDef: toolbar " 添加(&A) ", "删除(&D)", "修改(&E)"
// (projects also "打印(&P)"), "退出(&X)", the grid with "序号", the context menu and double-click
// as edit. Modal dialog, or for projects a child window of the main window.

#include "RefListStore.h"

#include <QDialog>

class QAction;
class QMenu;
class QStandardItemModel;
class QToolBar;
class DataGrid;

class TFm_RefList : public QDialog {
    Q_OBJECT
public:
    TFm_RefList(const RefListDef &def, QWidget *parent = nullptr);
    ~TFm_RefList() override;

    const RefListDef &def() const { return m_def; }
    DataGrid *grid() const { return m_grid; }
    void reload();
    int currentKey() const; // 0 when the list is empty

    void AddClick();
    void EditClick();
    void DeleteClick();
    void PrintClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *command(QToolBar *bar, const QString &name, const QString &text, const QString &menuText);
    void openEditor(const RefRow &row);
    void selectKey(int key);

    const RefListDef &m_def;
    RefListStore m_store;
    QVector<RefRow> m_rows;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    QToolBar *m_bar = nullptr;
};
