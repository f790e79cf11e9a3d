/*
 * A dialog that lists asset types from CapitalStore::types in a grid. Its add, edit and delete
 * commands open TFm_CapitalTypeEdit or call removeType, then reload. m_rows keeps the records as
 * last loaded, and edit hands one of them to the dialog.
 */
#include "TFm_CapitalType.h"

#include "DM_Main.h"
#include "DataGrid.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "StyleGrid.h"
#include "TFm_CapitalTypeEdit.h"
#include "ToolIcons.h"

#include <QAction>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

TFm_CapitalType::TFm_CapitalType(QWidget *parent)
    : QDialog(parent)
    , m_store(DM_Main->ADOC_NSM)
{
    setObjectName(QStringLiteral("Fm_CapitalType"));
    setWindowTitle(QStringLiteral("资产分类维护"));
    resize(520, 400);
    QToolBar *bar = ListWindow::commandBar(this);
    auto *menu = new QMenu(this);
    const struct {
        const char *name;
        const char *text;
        const char *menuText;
        void (TFm_CapitalType::*slot)();
    } commands[] = {{"ActAdd", " 添加(&A) ", "添加(&A)", &TFm_CapitalType::AddClick},
                    {"ActDelete", "删除(&D)", "删除(&D)", &TFm_CapitalType::DeleteClick},
                    {"ActEdit", "修改(&E)", "修改(&E)", &TFm_CapitalType::EditClick}};
    for (const auto &c : commands) {
        const auto slot = c.slot;
        ListWindow::addCommand(bar, QString::fromLatin1(c.name), QString::fromUtf8(c.text), [this, slot] { (this->*slot)(); },
                               menu, QString::fromUtf8(c.menuText));
    }
    ListWindow::addCloseCommand(bar, this);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("CapitalTypeID"), QStringLiteral("CapitalTypeName"), QStringLiteral("Remark")});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    // The row-number column also shows the row count in the footer.
    m_grid->setColumns({DataGridColumn::rowNumber().withCount(),
                        DataGridColumn::text(QStringLiteral("CapitalTypeName"), QStringLiteral("分类名称")).withWidth(160),
                        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("备注")).withWidth(240),
                        DataGridColumn::number(QStringLiteral("CapitalTypeID"), QStringLiteral("CapitalTypeID")).hidden(false)});
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    m_grid->setContextMenu(menu);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this);
    // A double-click goes straight to EditClick, which turns into an add when no row is current.
    connect(m_grid, &DataGrid::doubleClicked, this, &TFm_CapitalType::EditClick);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    DecorateCommands(this);
    reload();
}

int TFm_CapitalType::currentId() const
{
    const int row = m_grid->currentRow();
    return row < 0 ? 0 : m_grid->fieldValue(row, QStringLiteral("CapitalTypeID")).toInt();
}

void TFm_CapitalType::reload(int selectId)
{
    // With a key, the rows are refilled and that key is selected, as after an add or edit. Without
    // one, reloadKeepingRow keeps the current row's key across the refill.
    if (selectId) {
        loadRows();
        m_grid->selectKeyOrFirst(QStringLiteral("CapitalTypeID"), selectId);
    } else {
        ListWindow::reloadKeepingRow(m_grid, QStringLiteral("CapitalTypeID"), [this] { loadRows(); });
    }
}

void TFm_CapitalType::loadRows()
{
    // A failed read leaves an empty grid and shows the error.
    try {
        m_rows = m_store.types();
    } catch (const DbError &e) {
        m_rows.clear();
        MsgBox::error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const CapitalTypeRecord &t : std::as_const(m_rows)) {
        QList<QStandardItem *> items;
        for (const QVariant &v : {QVariant(t.CapitalTypeID), QVariant(t.CapitalTypeName), QVariant(t.Remark)}) {
            auto *cell = new QStandardItem;
            cell->setData(v, Qt::EditRole);
            cell->setEditable(false);
            items << cell;
        }
        m_model->appendRow(items);
    }
}

void TFm_CapitalType::AddClick()
{
    TFm_CapitalTypeEdit dlg(m_store, CapitalTypeRecord{}, this);
    if (execModal(&dlg) == QDialog::Accepted)
        reload(dlg.record().CapitalTypeID);
}

void TFm_CapitalType::EditClick()
{
    const int id = currentId();
    // With no current row, for example on an empty list, the edit command opens a new type
    // instead.
    if (!id) {
        AddClick();
        return;
    }
    // The dialog gets the record as last loaded, not one read again from the database. If that row
    // has since been deleted, save throws RowGone inside the dialog.
    for (const CapitalTypeRecord &t : std::as_const(m_rows))
        if (t.CapitalTypeID == id) {
            TFm_CapitalTypeEdit dlg(m_store, t, this);
            if (execModal(&dlg) == QDialog::Accepted)
                reload(id);
            return;
        }
}

void TFm_CapitalType::DeleteClick()
{
    const int id = currentId();
    if (!id)
        return;
    if (!MsgBox::confirm(this, CapitalStore::ConfirmDelete))
        return;
    try {
        // Only InUse produces a message; Removed and NotFound pass silently, and the reload below
        // shows the table as it stands.
        if (m_store.removeType(id) == CapitalStore::RemoveTypeResult::InUse)
            MsgBox::info(this, CapitalStore::TypeInUse);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    reload();
}
