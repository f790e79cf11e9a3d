#include "TFm_TransferList.h"
#include "ToolIcons.h"

#include "DM_Main.h"
#include "DataGrid.h"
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

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_actEdit = bar->addAction(QStringLiteral("修改(&E)"));
    m_actEdit->setObjectName(QStringLiteral("ActEdit"));
    m_actDelete = bar->addAction(QStringLiteral("删除"));
    m_actDelete->setObjectName(QStringLiteral("ActDelete"));
    m_actRefresh = bar->addAction(QStringLiteral("刷新(&F)"));
    m_actRefresh->setObjectName(QStringLiteral("ActRefresh"));
    bar->addSeparator();
    m_actExit = bar->addAction(QStringLiteral("退出(&X)"));
    m_actExit->setObjectName(QStringLiteral("ActExit"));
    m_menu = new QMenu(this);
    const struct {
        const char *name;
        const char *text;
        QAction *target;
    } menuItems[] = {{"N_Edit", "修改", m_actEdit}, {"N_Delete", "删除", m_actDelete}, {"N_Refresh", "刷新", m_actRefresh}};
    for (const auto &m : menuItems) {
        QAction *a = m_menu->addAction(QString::fromUtf8(m.text));
        a->setObjectName(QString::fromLatin1(m.name));
        connect(a, &QAction::triggered, m.target, &QAction::trigger);
    }

    m_model = new QStandardItemModel(this);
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

    connect(m_actEdit, &QAction::triggered, this, &TFm_TransferList::EditClick);
    connect(m_actDelete, &QAction::triggered, this, &TFm_TransferList::DeleteClick);
    connect(m_actRefresh, &QAction::triggered, this, &TFm_TransferList::RefreshList);
    connect(m_actExit, &QAction::triggered, this, &QDialog::reject);
    connect(m_grid, &DataGrid::doubleClicked, this, &TFm_TransferList::EditClick);
    RefreshList();
    DecorateCommands(this);
    // Transfers changed on another workstation: the list again, on the same transfer.
    connect(DM_Main, &TDM_Main::journalChanged, this, &TFm_TransferList::RefreshList);
}

int TFm_TransferList::currentTransferId() const
{
    const int row = m_grid->currentRow();
    return row < 0 ? 0 : m_grid->cellValue(row, m_grid->columnIndex(QStringLiteral("TransferID"))).toInt();
}

void TFm_TransferList::selectTransfer(int id)
{
    m_grid->selectKeyOrFirst(QStringLiteral("TransferID"), id);
}

void TFm_TransferList::RefreshList()
{
    const int keep = currentTransferId();
    QVector<TransferRecord> rows;
    try {
        rows = m_store.list();
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const TransferRecord &t : rows) {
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
    selectTransfer(keep);
}

void TFm_TransferList::EditClick()
{
    const int id = currentTransferId();
    if (id <= 0)
        return;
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
    RefreshList();
}
