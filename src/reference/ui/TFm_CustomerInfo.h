#pragma once
// "往来单位资料" (captions by counterparty kind): the group tree on the left, the counterparties of
// the chosen group (or of a search, or all of the kind) on the right. Groups are added, renamed,
// moved (also by dragging) and deleted; counterparties are added, edited, deleted, dragged onto a
// group, searched, printed and exported as an address book. The list is read off the GUI thread
// ("正在统计…" meanwhile); choosing another group drops the answer for the one before. The commands
// come from the list-window kit, the list's popup menu holds their twins.

#include "CurrentLogin.h"
#include "BackgroundReader.h"
#include "CustomerStore.h"
#include "ListLoader.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidgetItem;
class CustomerGroupTree;
class CustomerListModel;
class DataGrid;

class TFm_CustomerInfo : public QDialog {
    Q_OBJECT
public:
    TFm_CustomerInfo(int kind, const TCurrentLogin &login, QWidget *parent = nullptr);
    ~TFm_CustomerInfo() override;

    int kind() const { return m_kind; }
    CustomerGroupTree *groupTree() const { return m_tree; }
    DataGrid *grid() const { return m_grid; }
    const CustomerListModel *listModel() const { return m_model; }
    bool isBusy() const { return m_loader->isBusy(); }
    const CustomerListQuery &listQuery() const { return m_query; }
    int currentGroupId() const;
    int currentCustomerId() const;
    void selectGroup(int groupId);

    // What the shell does with a web or mail address (tests replace it).
    static std::function<bool(const QUrl &)> &urlOpener();

    // Commands (toolbar, menus, drops).
    void AddGroupClick(bool child);
    void RenameGroupClick();
    void MoveToRootClick();
    void DeleteGroupClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void SearchClick();
    void ShowAllClick();
    void PrintClick();
    void ExportClick();
    void OpenUrlClick();
    void SendMailClick();
    void dropCustomersOnGroup(const QList<int> &customerIds, int groupId);
    void dropGroupOnGroup(int groupId, int targetGroupId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolBar *buildCommands();
    void addMenuItem(QMenu *menu, const QString &name, const QString &text, const std::function<void()> &run);
    void buildTree();
    void buildGrid(const QString &nameLabel);
    void loadGroups(int selectId = 0);
    void groupSelected(QTreeWidgetItem *item);
    void groupRenamedInPlace(QTreeWidgetItem *item);
    // Reads the list of m_query off the GUI thread; `keepCustomerId` is current afterwards when listed.
    void loadList(int keepCustomerId = 0);
    void showList(QVector<CustomerRecord> rows, int keepCustomerId);
    void startDrag();

    int m_kind;
    TCurrentLogin m_login;
    CustomerStore m_store;
    ListLoader<BackgroundReader> *m_loader;
    CustomerListQuery m_query;
    CustomerGroupTree *m_tree = nullptr;
    DataGrid *m_grid = nullptr;
    CustomerListModel *m_model = nullptr;
    QMenu *m_treeMenu = nullptr;
    QMenu *m_gridMenu = nullptr;
    bool m_dragging = false; // rows dragged over the tree: selection changes do not reload
    bool m_filling = false;  // the tree is being rebuilt
    QPoint m_pressPos;
};
