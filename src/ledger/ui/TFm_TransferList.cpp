/*
 * Shows every transfer from the store in a read-only grid and lets the user edit or delete the
 * selected one. The constructor builds toolbar commands that also fill the grid's context menu,
 * loads the rows once, and reloads whenever the journal changes elsewhere. Each reload goes
 * through RefreshList, which hands loadRows to the list-window kit so the same TransferID stays
 * selected. Edit and delete both find their target through currentTransferId and reload after
 * changing the store.
 */
#include "TFm_TransferList.h"
#include "ToolIcons.h"

#include "DM_Main.h"
#include "DataGrid.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "StyleGrid.h"
#include "TFm_AccountTransfer.h"

#include <QAction>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

TFm_TransferList::TFm_TransferList(QWidget *parent)
    : QDialog(parent)
    , m_store(*DM_Main)
{
    setObjectName(QStringLiteral("Fm_TransferList"));
    setWindowTitle(QStringLiteral("转帐明细"));
    resize(760, 460);

    QToolBar *bar = ListWindow::commandBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menu = new QMenu(this);
    // Each command goes on the toolbar and also, under its short label, into m_menu, which becomes
    // the grid's context menu below.
    m_actEdit = ListWindow::addCommand(bar, QStringLiteral("ActEdit"), QStringLiteral("修改(&E)"), [this] { EditClick(); },
                                       m_menu, QStringLiteral("修改"));
    m_actDelete = ListWindow::addCommand(bar, QStringLiteral("ActDelete"), QStringLiteral("删除"), [this] { DeleteClick(); },
                                         m_menu, QStringLiteral("删除"));
    m_actRefresh = ListWindow::addCommand(bar, QStringLiteral("ActRefresh"), QStringLiteral("刷新(&F)"),
                                          [this] { RefreshList(); }, m_menu, QStringLiteral("刷新"));
    bar->addSeparator();
    m_actExit = ListWindow::addCloseCommand(bar, this);

    m_model = new QStandardItemModel(this);
    // The header labels name the same fields as the grid's columns, and their order is the order
    // in which loadRows fills each row's cells.
    m_model->setHorizontalHeaderLabels({QStringLiteral("TransferID"), QStringLiteral("SourceName"), QStringLiteral("DestName"),
                                        QStringLiteral("TransferDate"), QStringLiteral("Money"), QStringLiteral("Remark")});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridTransfer"));
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::text(QStringLiteral("SourceName"), QStringLiteral("源帐户名")).withWidth(140),
        DataGridColumn::text(QStringLiteral("DestName"), QStringLiteral("目标帐户名")).withWidth(140),
        DataGridColumn::date(QStringLiteral("TransferDate"), QStringLiteral("转帐日期")).withWidth(90),
        DataGridColumn::money(QStringLiteral("Money"), QStringLiteral("转帐金额")).withWidth(110),
        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("摘要")).withWidth(200),
        DataGridColumn::number(QStringLiteral("TransferID"), QStringLiteral("TransferID")).hidden(false),
    });
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(false);
    m_grid->setContextMenu(m_menu);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);

    connect(m_grid, &DataGrid::doubleClicked, this, &TFm_TransferList::EditClick);
    // Loads the list once at construction; later loads come from the commands and from
    // journalChanged.
    RefreshList();
    DecorateCommands(this);
    // Transfers changed on another workstation: the list again, on the same transfer.
    connect(DM_Main, &TDM_Main::journalChanged, this, &TFm_TransferList::RefreshList);
}

int TFm_TransferList::currentTransferId() const
{
    const int row = m_grid->currentRow();
    // Finds the key by column name rather than position; 0 (no row selected) is the value
    // EditClick and DeleteClick treat as nothing to act on.
    return row < 0 ? 0 : m_grid->cellValue(row, m_grid->columnIndex(QStringLiteral("TransferID"))).toInt();
}

void TFm_TransferList::RefreshList()
{
    ListWindow::reloadKeepingRow(m_grid, QStringLiteral("TransferID"), [this] { loadRows(); });
}

void TFm_TransferList::loadRows()
{
    QVector<TransferRecord> rows;
    try {
        // A read error is shown and leaves rows empty, so the model below ends up cleared rather
        // than keeping its old rows.
        rows = m_store.list();
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const TransferRecord &t : rows) {
        // The order must match the header labels; a transfer without an amount shows Money()
        // instead of an empty cell.
        const QVariantList values{t.TransferID, t.SourceName, t.DestName, t.TransferDate,
                                  QVariant::fromValue(t.Money.value_or(Money())), t.Remark};
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *cell = new QStandardItem;
            cell->setData(v, Qt::EditRole);
            cell->setEditable(false);
            items << cell;
        }
        m_model->appendRow(items);
    }
}

void TFm_TransferList::EditClick()
{
    const int id = currentTransferId();
    if (id <= 0)
        return;
    // rowForEdit runs the load and yields no record when it gets none, and it is given the refresh
    // as a callback; only an accepted dialog reloads afterwards.
    std::optional<TransferRecord> rec =
        rowForEdit(this, [&] { return m_store.load(id); }, QString(), [this] { RefreshList(); });
    if (!rec)
        return;
    TFm_AccountTransfer dlg(*rec, this);
    if (execModal(&dlg) == QDialog::Accepted)
        RefreshList();
}

void TFm_TransferList::DeleteClick()
{
    const int id = currentTransferId();
    if (id <= 0)
        return;
    if (!MsgBox::confirm(this, TransferStore::ConfirmDeleteMessage))
        return;
    try {
        m_store.remove(id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Reloads whether or not remove threw, so the list shows what the store now holds.
    RefreshList();
}
