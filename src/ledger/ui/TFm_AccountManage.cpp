/*
 * The account list window. A toolbar and a matching context menu drive add, edit, delete,
 * transfer, transfer list, print, day book and balance recalculation over a DataGrid bound to a
 * QStandardItemModel. loadRows rebuilds the model from AccountStore::list. RefreshAccountList
 * reloads while keeping the selected account; it runs after the dialogs and whenever TDM_Main
 * emits accountsChanged. The editing commands are disabled without Right::EditAccounts, and each
 * of their handlers checks the right again.
 */
#include "TFm_AccountManage.h"
#include "TFm_DayBookSet.h"
#include "ListWindowKit.h"
#include "LookupStore.h"
#include "ToolIcons.h"

#include "DM_Main.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "WaitCursor.h"
#include "LedgerReports.h"
#include "StyleGrid.h"
#include "TFm_AccountEdit.h"
#include "TFm_AccountTransfer.h"
#include "TFm_TransferList.h"
#include "TrbPrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Model column order. loadRows builds its values list item for item in this same order.
const QStringList Fields{QStringLiteral("AccountID"),    QStringLiteral("AccountName"), QStringLiteral("Account"),
                         QStringLiteral("CardID"),       QStringLiteral("AccountOwner"), QStringLiteral("Money"),
                         QStringLiteral("Balance"),      QStringLiteral("BankName"),    QStringLiteral("MoneyType"),
                         QStringLiteral("StartDate"),    QStringLiteral("DepositType"), QStringLiteral("Remark")};
} // namespace

TFm_AccountManage::TFm_AccountManage(const TCurrentLogin &login, QWidget *parent)
    : QWidget(parent)
    , m_login(login)
    , m_store(*DM_Main)
{
    setObjectName(QStringLiteral("Fm_AccountManage"));
    setWindowTitle(QStringLiteral("帐户管理"));
    resize(1000, 600);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menu = new QMenu(this);
    // Each command goes onto the toolbar and into m_menu. Separators are added to both, so the two
    // stay grouped alike.
    m_actAdd = addAction(bar, QStringLiteral("ActAdd"), QStringLiteral(" 添加(&A) "));
    m_actDelete = addAction(bar, QStringLiteral("ActDelete"), QStringLiteral("删除(&D)"));
    m_actEdit = addAction(bar, QStringLiteral("ActEdit"), QStringLiteral("修改(&E)"));
    bar->addSeparator();
    m_menu->addSeparator();
    m_actTransfer = addAction(bar, QStringLiteral("ActTransfer"), QStringLiteral("帐户转帐(&T)"));
    m_actTransferList = addAction(bar, QStringLiteral("ActTransferList"), QStringLiteral("转帐明细"));
    bar->addSeparator();
    m_menu->addSeparator();
    m_actPrint = addAction(bar, QStringLiteral("ActPrint"), QStringLiteral("打印(&P)"));
    QAction *dayBook = addAction(bar, QStringLiteral("ActPrintDayBook"), QStringLiteral("打印日记账"));
    // The day-book dialog gets the selected account, or 0 when no row is selected.
    connect(dayBook, &QAction::triggered, this, [this] { TFm_DayBookSet::run(this, currentAccountId()); });
    // Recalculation is offered only in the context menu and is not gated by the edit right.
    m_actRecalc = new QAction(QStringLiteral("重新计算帐户余额"), this);
    m_actRecalc->setObjectName(QStringLiteral("ActRecalc"));
    m_menu->addAction(m_actRecalc);
    bar->addSeparator();
    m_menu->addSeparator();
    m_actExit = ListWindow::addCloseCommand(bar, this, QStringLiteral("退出(&X)"), m_menu, QStringLiteral("退出(&X)"));

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(Fields);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridAccount"));
    const QString amount = QStringLiteral("0.00;-0.00");
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::text(QStringLiteral("AccountName"), QStringLiteral("帐户名称")).withWidth(140).withFooterText(QStringLiteral("合计：")),
        DataGridColumn::text(QStringLiteral("Account"), QStringLiteral("帐号")).withWidth(190), // 22 digits
        DataGridColumn::text(QStringLiteral("CardID"), QStringLiteral("卡号")).withWidth(110),
        DataGridColumn::text(QStringLiteral("AccountOwner"), QStringLiteral("户主")),
        DataGridColumn::money(QStringLiteral("Money"), QStringLiteral("初始额"), amount).withSum().withGroupSum(QStringLiteral(" 初始额合计：")).withWidth(100),
        DataGridColumn::money(QStringLiteral("Balance"), QStringLiteral("余额"), amount).withSum().withGroupSum(QStringLiteral(" 余额合计：")).withWidth(100),
        DataGridColumn::text(QStringLiteral("BankName"), QStringLiteral("开户银行")).withWidth(110),
        DataGridColumn::text(QStringLiteral("MoneyType"), QStringLiteral("币种")),
        DataGridColumn::date(QStringLiteral("StartDate"), QStringLiteral("开户日期")).withWidth(90),
        DataGridColumn::text(QStringLiteral("DepositType"), QStringLiteral("帐户类型")),
        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("备注")).withWidth(160),
        DataGridColumn::number(QStringLiteral("AccountID"), QStringLiteral("AccountID")).hidden(false),
    });
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    // The footer sums come from the store's totals, not from the visible rows: the first value
    // goes under Money and the second under Balance.
    ListWindow::setFooterSums(m_grid, ListWindow::statusLine(this), [this] {
        const auto t = m_store.totals();
        return QMap<int, Money>{{m_grid->columnIndex(QStringLiteral("Money")), t.first},
                                {m_grid->columnIndex(QStringLiteral("Balance")), t.second}};
    });
    m_grid->setContextMenu(m_menu);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(ListWindow::statusLine(this));

    // A user without the right still gets transfer list, print, day book and recalc.
    const bool canEdit = m_login.has(Right::EditAccounts);
    for (QAction *a : {m_actAdd, m_actDelete, m_actEdit, m_actTransfer})
        a->setEnabled(canEdit);

    connect(m_actAdd, &QAction::triggered, this, &TFm_AccountManage::AddClick);
    connect(m_actDelete, &QAction::triggered, this, &TFm_AccountManage::DeleteClick);
    connect(m_actEdit, &QAction::triggered, this, &TFm_AccountManage::EditClick);
    connect(m_actTransfer, &QAction::triggered, this, &TFm_AccountManage::TransferClick);
    connect(m_actTransferList, &QAction::triggered, this, &TFm_AccountManage::TransferListClick);
    connect(m_actPrint, &QAction::triggered, this, &TFm_AccountManage::PrintClick);
    connect(m_actRecalc, &QAction::triggered, this, &TFm_AccountManage::RecalcClick);
    connect(m_grid, &DataGrid::doubleClicked, this, [this] {
        if (m_login.has(Right::EditAccounts))
            EditClick();
    });
    // Reloads the list, keeping the selection, whenever TDM_Main emits accountsChanged.
    connect(DM_Main, &TDM_Main::accountsChanged, this, &TFm_AccountManage::RefreshAccountList);
    loadRows();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
    DecorateCommands(this);
}

TFm_AccountManage::~TFm_AccountManage() = default;

QAction *TFm_AccountManage::addAction(QToolBar *bar, const QString &name, const QString &text)
{
    // The context menu offers the same command under the menu's caption.
    return ListWindow::addCommand(bar, name, text, {}, m_menu, text.trimmed());
}

// A read failure is shown, and the model is then cleared anyway, so the grid shows no stale rows
// after an error. Each cell holds its value under EditRole, with Money wrapped by
// QVariant::fromValue. The footer is refreshed last, after the model is complete.
void TFm_AccountManage::loadRows()
{
    QVector<AccountRecord> rows;
    try {
        rows = m_store.list();
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const AccountRecord &r : rows) {
        const QVariantList values{r.AccountID, r.AccountName, r.Account, r.CardID, r.AccountOwner,
                                  QVariant::fromValue(r.Money), QVariant::fromValue(r.Balance), r.BankName,
                                  r.MoneyType, r.StartDate, r.DepositType, r.Remark};
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *cell = new QStandardItem;
            cell->setData(v, Qt::EditRole);
            cell->setEditable(false);
            items << cell;
        }
        m_model->appendRow(items);
    }
    m_grid->refreshFooter();
}

// Returns 0 when no row is selected. The handlers treat any id of 0 or less as nothing to act on.
int TFm_AccountManage::currentAccountId() const
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return 0;
    return m_grid->cellValue(row, m_grid->columnIndex(QStringLiteral("AccountID"))).toInt();
}

void TFm_AccountManage::selectAccount(int accountId)
{
    m_grid->selectKeyOrFirst(QStringLiteral("AccountID"), accountId);
}

// The id is read before the reload, because loadRows clears the model and with it the current row.
void TFm_AccountManage::RefreshAccountList()
{
    const int keep = currentAccountId();
    loadRows();
    selectAccount(keep);
}

// The new record is dated today. After OK the list reloads and selects the new account by the id
// the dialog's record holds.
void TFm_AccountManage::AddClick()
{
    if (!m_login.has(Right::EditAccounts))
        return;
    AccountRecord rec;
    rec.StartDate = QDate::currentDate();
    TFm_AccountEdit dlg(m_store, rec, this);
    if (execModal(&dlg) == QDialog::Accepted) {
        RefreshAccountList();
        selectAccount(dlg.record().AccountID);
    }
}

void TFm_AccountManage::EditClick()
{
    if (!m_login.has(Right::EditAccounts))
        return;
    const int id = currentAccountId();
    if (id <= 0)
        return;
    // No dialog opens when rowForEdit yields no record.
    std::optional<AccountRecord> rec =
        rowForEdit(this, [&] { return m_store.load(id); }, QString(), [this] { RefreshAccountList(); });
    if (!rec)
        return;
    TFm_AccountEdit dlg(m_store, *rec, this);
    if (execModal(&dlg) == QDialog::Accepted)
        RefreshAccountList();
}

// Asks for confirmation first. An account reported as in use is not deleted and only a warning is
// shown. After confirmation the list refreshes in every outcome, errors included.
void TFm_AccountManage::DeleteClick()
{
    if (!m_login.has(Right::EditAccounts))
        return;
    const int id = currentAccountId();
    if (id <= 0)
        return;
    if (!MsgBox::confirm(this, AccountStore::ConfirmDeleteMessage))
        return;
    try {
        if (m_store.remove(id) == AccountStore::RemoveResult::InUse)
            MsgBox::warning(this, AccountStore::InUseMessage);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    RefreshAccountList();
}

// The dialog's result isn't checked, so the list reloads however the transfer dialog closed.
void TFm_AccountManage::TransferClick()
{
    if (!m_login.has(Right::EditAccounts))
        return;
    TFm_AccountTransfer dlg(this);
    execModal(&dlg);
    RefreshAccountList();
}

void TFm_AccountManage::TransferListClick()
{
    TFm_TransferList dlg(this);
    execModal(&dlg);
    RefreshAccountList();
}

// Prints a fresh read of the store's list rather than the grid rows, with the company name from
// LookupStore.
void TFm_AccountManage::PrintClick()
{
    try {
        ReportData report = LedgerReports::accountList(m_store.list());
        report.company = LookupStore(DM_Main->ADOC_NSM).companyName();
        TrbPrintPreview::showReport(this, report);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
}

// Recalculates only the selected account, with the wait cursor shown during the call. After an
// error the list is not refreshed.
void TFm_AccountManage::RecalcClick()
{
    const int id = currentAccountId();
    if (id <= 0)
        return;
    try {
        WaitCursor wait;
        m_store.recalc(id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    RefreshAccountList();
}
