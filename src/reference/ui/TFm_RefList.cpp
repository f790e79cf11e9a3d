/*
 * Shows one reference list in a grid and edits its rows through TFm_RefEdit, driven by the
 * RefListDef and the RefListStore built from it. reload() reads the rows into m_rows and rebuilds
 * the item model. Add, Edit and Delete act on the key of the current grid row and reload
 * afterwards, selecting the row they touched. Protected rows are refused for edit and delete with
 * a message, and database errors are shown without closing the window. The definition decides the
 * window kind, the print command, the toolbar click and several reload and edit choices.
 */
#include "TFm_RefList.h"

#include "DM_Main.h"
#include "DataGrid.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "StyleGrid.h"
#include "TFm_RefEdit.h"
#include "ToolIcons.h"
#include "TrbPrintPreview.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

TFm_RefList::TFm_RefList(const RefListDef &def, QWidget *parent)
    : QDialog(parent)
    , m_def(def)
    , m_store(DM_Main->ADOC_NSM, def)
{
    setObjectName(def.objectName);
    setWindowTitle(def.caption);
    // As a child window the dialog becomes a plain widget and gets the larger default size: 900 by
    // 560 instead of 560 by 420.
    if (def.childWindow)
        setWindowFlags(Qt::Widget);
    resize(def.childWindow ? 900 : 560, def.childWindow ? 560 : 420);

    m_bar = ListWindow::commandBar(this);
    m_menu = new QMenu(this);
    const bool fullMenu = def.childWindow; // the project window's menu carries the accelerators
    QAction *add = command(m_bar, QStringLiteral("ActAdd"), QStringLiteral(" 添加(&A) "),
                           fullMenu ? QStringLiteral("添加(&A)") : QStringLiteral("添加"));
    QAction *del = command(m_bar, QStringLiteral("ActDelete"), QStringLiteral("删除(&D)"),
                           fullMenu ? QStringLiteral("删除(&D)") : QStringLiteral("删除"));
    QAction *edit = command(m_bar, QStringLiteral("ActEdit"), QStringLiteral("修改(&E)"),
                            fullMenu ? QStringLiteral("修改(&E)") : QStringLiteral("修改"));
    connect(add, &QAction::triggered, this, &TFm_RefList::AddClick);
    connect(del, &QAction::triggered, this, &TFm_RefList::DeleteClick);
    connect(edit, &QAction::triggered, this, &TFm_RefList::EditClick);
    if (def.printable) {
        // An empty menu text makes command() add the action to the toolbar only, so printing does
        // not appear in the context menu.
        QAction *print = command(m_bar, QStringLiteral("ActPrint"), QStringLiteral("打印(&P)"), QString());
        connect(print, &QAction::triggered, this, &TFm_RefList::PrintClick);
    }
    ListWindow::addCloseCommand(m_bar, this);
    if (def.toolbarClickAdds)
        m_bar->installEventFilter(this);

    // Model column 0 is headed by the key column and filled with the row key in reload(). Every
    // further header names the value read from each row; a Dept field reads DeptName, the name
    // TFm_RefEdit stores.
    QStringList headers{def.keyColumn};
    QList<DataGridColumn> cols{DataGridColumn::rowNumber()};
    for (const RefField &f : def.fields) {
        const QString field = f.kind == RefField::Kind::Dept ? QStringLiteral("DeptName") : f.column;
        headers << field;
        // A field with no grid caption keeps its model column but gets no grid column.
        if (f.gridCaption.isEmpty())
            continue;
        if (f.kind == RefField::Kind::Date)
            cols << DataGridColumn::date(field, f.gridCaption).withWidth(90);
        else
            cols << DataGridColumn::text(field, f.gridCaption).withWidth(f.kind == RefField::Kind::MultiLine ? 200 : 150);
    }
    for (const QString &h : def.hiddenColumns) {
        headers << h;
        cols << DataGridColumn::text(h, h).hidden(false);
    }
    cols << DataGridColumn::number(def.keyColumn, def.keyColumn).hidden(false);
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(headers);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setColumns(cols);
    m_grid->setModel(m_model);
    m_grid->setContextMenu(m_menu);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this);
    connect(m_grid, &DataGrid::doubleClicked, this, &TFm_RefList::EditClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addWidget(m_grid, 1);
    DecorateCommands(this);
    reload();
    if (def.sortByRowNumber)
        m_grid->sortByColumn(0, Qt::AscendingOrder);
    // Selecting the first row gives currentKey() a row to read as soon as the window opens.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

TFm_RefList::~TFm_RefList() = default;

QAction *TFm_RefList::command(QToolBar *bar, const QString &name, const QString &text, const QString &menuText)
{
    return ListWindow::addCommand(bar, name, text, {}, menuText.isEmpty() ? nullptr : m_menu, menuText);
}

bool TFm_RefList::eventFilter(QObject *watched, QEvent *event)
{
    // A click beside the buttons of the toolbar starts an add as well.
    if (watched == m_bar && event->type() == QEvent::MouseButtonPress) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // Only a left press on a part of the toolbar with no action under it starts an add; the
        // event is then passed on unchanged.
        if (me->button() == Qt::LeftButton && !m_bar->actionAt(me->position().toPoint()))
            AddClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TFm_RefList::reload()
{
    try {
        m_rows = m_store.list();
    } catch (const DbError &e) {
        m_rows.clear();
        MsgBox::error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    const int cols = m_model->columnCount();
    for (const RefRow &r : std::as_const(m_rows)) {
        QList<QStandardItem *> items;
        for (int c = 0; c < cols; ++c) {
            const QString h = m_model->horizontalHeaderItem(c)->text();
            auto *cell = new QStandardItem;
            // Each cell carries its value in EditRole, and no cell can be edited in place.
            cell->setData(c == 0 ? QVariant(r.key) : r.values.value(h), Qt::EditRole);
            cell->setEditable(false);
            items << cell;
        }
        m_model->appendRow(items);
    }
}

int TFm_RefList::currentKey() const
{
    const int row = m_grid->currentRow();
    return row < 0 ? 0 : m_grid->fieldValue(row, m_def.keyColumn).toInt();
}

void TFm_RefList::selectKey(int key)
{
    m_grid->selectKeyOrFirst(m_def.keyColumn, key);
}

void TFm_RefList::openEditor(const RefRow &row)
{
    // The current key is kept before the editor opens, so it can be reselected when nothing was
    // saved.
    const int keep = currentKey();
    TFm_RefEdit dlg(m_store, row, this);
    execModal(&dlg);
    // Any store in the editor, including save-and-add followed by cancel, reloads the list and
    // selects the last stored key. Without a store the list reloads only when the definition asks
    // for it.
    if (dlg.savedCount() > 0) {
        reload();
        selectKey(dlg.lastSavedKey());
    } else if (m_def.reloadAfterSave) {
        reload();
        selectKey(keep);
    }
}

void TFm_RefList::AddClick()
{
    openEditor(m_store.newRow());
}

void TFm_RefList::EditClick()
{
    const int key = currentKey();
    // No current row gives key 0; in that case an empty list starts an add instead, when the
    // definition allows it.
    if (key <= 0) {
        if (m_def.editOnEmptyAdds && m_model->rowCount() == 0)
            AddClick();
        return;
    }
    std::optional<RefRow> row =
        rowForEdit(this, [&] { return m_store.load(key); }, RefLists::RowGone, [this] { reload(); });
    if (!row)
        return;
    if (m_store.isProtected(*row)) {
        MsgBox::info(this, RefLists::AdminEditRefused);
        return;
    }
    openEditor(*row);
}

void TFm_RefList::DeleteClick()
{
    const int key = currentKey();
    if (key <= 0)
        return;
    // The protection check uses the rows as last reloaded, and it runs before the user is asked to
    // confirm.
    for (const RefRow &r : std::as_const(m_rows))
        if (r.key == key && m_store.isProtected(r)) {
            MsgBox::info(this, RefLists::AdminDeleteRefused);
            return;
        }
    if (!MsgBox::confirm(this, m_def.confirmDelete))
        return;
    try {
        const auto result = m_store.remove(key);
        // A result other than Removed is reported with the store's message for that result.
        if (result != RefListStore::RemoveResult::Removed)
            MsgBox::info(this, m_store.messageFor(result));
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // The list reloads after success, refusal or error alike, then tries to reselect the same key.
    reload();
    selectKey(key);
}

void TFm_RefList::PrintClick()
{
    // The report is built from m_rows, the rows as last reloaded, and is not read anew.
    TrbPrintPreview::showReport(this, RefListStore::projectReport(m_rows));
}
