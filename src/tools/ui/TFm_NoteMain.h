#pragma once
// "出纳记事": the note categories as a tree, the notes of the current category, and the current
// note's body, read-only with clickable links. A category with an access password shows its notes
// only after the password has been given, once per category while this window stays open.

#include "CurrentLogin.h"
#include "NoteStore.h"

#include <QSet>
#include <QWidget>

class DataGrid;
class QAction;
class QMenu;
class QStandardItemModel;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class TFm_NoteMain : public QWidget {
    Q_OBJECT
public:
    TFm_NoteMain(const TCurrentLogin &login, const Database &db, QWidget *parent = nullptr);
    ~TFm_NoteMain() override;

    // The access check of a category: true when its notes may be shown (asks for the password once).
    bool checkAccess(int typeId);
    // The window became active: the selected category is checked and its notes loaded.
    void FormActivate();

    int currentTypeId() const;   // 0 when no category is current
    int loadedTypeId() const { return m_loadedType; } // the category whose notes are shown, 0: none
    int currentNoteId() const;   // 0 when none
    bool isUnlocked(int typeId) const { return m_unlocked.contains(typeId); }
    QTreeWidget *tree() const { return m_tree; }
    DataGrid *grid() const { return m_grid; }
    QTextBrowser *viewer() const { return m_view; }
    void selectCategory(int typeId); // as a click on its node

    // Commands.
    void AddChildClick();
    void AddSiblingClick();
    void RenameClick();
    void DeleteNodeClick();
    void SetPasswordClick();
    void AddNoteClick();
    void DeleteNoteClick();
    void EditNoteClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildTree(); // the category tree with its small toolbar and menu
    QAction *command(const QString &name, const QString &text, const QString &icon = QString());
    void loadTree(int selectTypeId);
    void loadNotes(int typeId);
    void showCurrentNote();
    void currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void itemExpanded(QTreeWidgetItem *item);
    void itemChanged(QTreeWidgetItem *item, int column);
    void addCategory(bool child);
    QTreeWidgetItem *itemOf(int typeId) const;
    static int idOf(const QTreeWidgetItem *item);
    bool notesReady() const;

    TCurrentLogin m_login;
    NoteStore m_store;
    QTreeWidget *m_tree = nullptr;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTextBrowser *m_view = nullptr;
    QMenu *m_treeMenu = nullptr;
    QMenu *m_noteMenu = nullptr;
    QSet<int> m_unlocked;     // categories opened with their password while this window lives
    bool m_shown = false;
    bool m_busy = false;      // the tree is being changed by the window itself
    bool m_prompting = false; // a password prompt is open
    int m_loadedType = 0;
};
