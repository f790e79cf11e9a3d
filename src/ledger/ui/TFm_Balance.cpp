/*
 * A journal window ("收支管理") that lists income and payout entries in a DataGrid over a
 * JournalModel, filtered by account, date range, category, operator and title. ReloadJournal turns
 * the filter controls into an SqlCondition through JournalQuery, and openQuery hands that
 * condition to the model. The model then counts and reads keys in the background, while m_keepId,
 * placeCurrent and placeKeptEntry bring the cursor back to the entry that was current. Change
 * signals from DM_Main are merged by a zero-interval single-shot timer into one
 * refreshAfterChange. Footer sums and the printed journal each use their own BackgroundReader.
 * Edit commands follow Right::EditJournal.
 */
#include "TFm_Balance.h"
#include "ToolIcons.h"

#include "ReportDefs.h"
#include "TFm_ExportToExcel.h"
#include "TrbPrintPreview.h"

#include "CategoryTree.h"
#include "BackgroundReader.h"
#include "CategoryTreeCombo.h"
#include "DateText.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "DM_Main.h"
#include "JournalModel.h"
#include "LedgerReports.h"
#include "ListWindowKit.h"
#include "LookupStore.h"
#include "MsgBox.h"
#include "StyleGrid.h"
#include "TFm_BalanceCustomField.h"
#include "TFm_BalanceEdit.h"
#include "TFm_BalanceSearch.h"
#include "TFm_BalanceSet.h"
#include "TFm_BalanceType.h"
#include "TFm_DayBookSet.h"
#include "TFm_Import.h"
#include "TFm_Reconcile.h"
#include "WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


namespace {
// Every toolbar and filter button is made here: text only, drawn flat until hovered, with its
// object name taken from a Latin-1 literal.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Named menu actions, owned by the given parent.
QAction *action(QObject *parent, const char *name, const QString &text)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

TFm_Balance::TFm_Balance(const TCurrentLogin &login, QWidget *parent)
    : QWidget(parent), m_login(login)
{
    setObjectName(QStringLiteral("Fm_Balance"));
    setWindowTitle(QStringLiteral("收支管理"));
    SetupDateFormats();
    m_model = new JournalModel(DM_Main->ADOC_NSM, this);
    // Footer sums and the print read each get their own reader, opened on the data module's
    // connection string.
    m_footerReader = new BackgroundReader(DM_Main->ADOC_NSM.connectionString(), this);
    m_printReader = new BackgroundReader(DM_Main->ADOC_NSM.connectionString(), this);
    m_model->readKeysInBackground(DM_Main->ADOC_NSM.connectionString());
    // Single-shot with a zero interval: several change signals in one pass of the event loop
    // restart the same timer and lead to a single refreshAfterChange.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &TFm_Balance::refreshAfterChange);
    buildUi();
    DecorateCommands(this);
    buildAccountMenu();

    try {
        CategoryTree tree(DM_Main->ADOC_NSM);
        tree.reload();
        m_category->fillWithRoots(tree);
        m_owner->addItem(QString());
        m_owner->addItems(LookupStore(DM_Main->ADOC_NSM).operatorNames());
        m_owner->setCurrentIndex(0);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // The columns must exist before useLayoutOf restores a saved layout onto them.
    applyCustomFields();
    m_grid->useLayoutOf(this);
    applyCustomFields(); // a restored layout does not bring back a hidden custom column
    // Runs after buildUi has filled m_editWidgets and m_editActions.
    applyRights();
    // The first list is this month's; ShowPeriod sets both dates and reloads.
    ShowPeriod(JournalQuery::Period::ThisMonth);

    // Another window changed entries or balances: reload when asked to, else show the same list
    // again with the new running balances.
    connect(DM_Main, &TDM_Main::journalChanged, this, [this](bool reload) {
        // The flag is ORed, so a request for a full reload survives later signals that ask for
        // none before the timer fires.
        m_fullReload = m_fullReload || reload;
        scheduleRefresh();
    });
    connect(DM_Main, &TDM_Main::accountsChanged, this, &TFm_Balance::scheduleRefresh);
}

TFm_Balance::~TFm_Balance()
{
    // The grid and its model go after this part of the window; their last signals (the model's reset,
    // the current row) must not reach it.
    if (m_grid)
        m_grid->disconnect(this);
    if (m_model)
        m_model->disconnect(this);
    if (m_printReader)
        m_printReader->disconnect(this); // its cancel on the way out no longer shows a mark
}

// Builds the command row. The add button's own click and its "添加支出" entry both add a payout (type
// 2); "添加收入" adds income (type 1). Only the widgets and actions collected at the end are switched
// by applyRights. Search, print, day book, receipt, reconcile, export and exit are never disabled
// there.
QHBoxLayout *TFm_Balance::buildToolBar()
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto *add = toolButton(this, "BtnAdd", QStringLiteral(" 添加(&A) "));
    auto *addMenu = new QMenu(add);
    QAction *addIncome = action(addMenu, "N_AddIncome", QStringLiteral("添加收入(&I)"));
    QAction *addPayout = action(addMenu, "N_AddPayout", QStringLiteral("添加支出(&P)"));
    addMenu->addAction(addIncome);
    addMenu->addAction(addPayout);
    add->setMenu(addMenu);
    add->setPopupMode(QToolButton::MenuButtonPopup);
    connect(add, &QToolButton::clicked, this, [this] { AddEntry(2); });
    connect(addIncome, &QAction::triggered, this, [this] { AddEntry(1); });
    connect(addPayout, &QAction::triggered, this, [this] { AddEntry(2); });
    auto *del = toolButton(this, "BtnDelete", QStringLiteral("删除(&D)"));
    connect(del, &QToolButton::clicked, this, &TFm_Balance::DeleteSelected);
    auto *edit = toolButton(this, "BtnEdit", QStringLiteral("修改(&E)"));
    connect(edit, &QToolButton::clicked, this, &TFm_Balance::EditCurrent);
    auto *search = toolButton(this, "BtnSearch", QStringLiteral("查询(&S)"));
    connect(search, &QToolButton::clicked, this, &TFm_Balance::Search);
    auto *types = toolButton(this, "BtnBalanceType", QStringLiteral("收支科目(&T)"));
    connect(types, &QToolButton::clicked, this, &TFm_Balance::EditCategories);
    auto *custom = toolButton(this, "BtnCustomField", QStringLiteral("自定义字段"));
    connect(custom, &QToolButton::clicked, this, &TFm_Balance::EditCustomFields);
    auto *set = toolButton(this, "BtnSet", QStringLiteral("设置(&B)"));
    connect(set, &QToolButton::clicked, this, &TFm_Balance::EditSettings);
    auto *print = toolButton(this, "BtnPrint", QStringLiteral("打印(&P)"));
    connect(print, &QToolButton::clicked, this, &TFm_Balance::PrintJournal);
    auto *dayBook = toolButton(this, "BtnPrintDayBook", QStringLiteral("打印日记账"));
    // The day book starts from the account now selected in the filter, 0 meaning all accounts.
    connect(dayBook, &QToolButton::clicked, this, [this] { TFm_DayBookSet::run(this, m_accountId); });
    m_btnReceipt = toolButton(this, "BtnPrintReceipt", QStringLiteral("打印收据"));
    connect(m_btnReceipt, &QToolButton::clicked, this, &TFm_Balance::PrintReceipt);
    // Import from a spreadsheet or bank file; its menu also undoes a recent import.
    auto *import = toolButton(this, "BtnImport", QStringLiteral("导入(&I)"));
    import->setPopupMode(QToolButton::MenuButtonPopup);
    auto *importMenu = new QMenu(import);
    connect(importMenu->addAction(QStringLiteral("导入(&I)")), &QAction::triggered, this, [this] { TFm_Import::run(this, m_login); });
    QAction *undoImport = importMenu->addAction(QStringLiteral("撤销导入"));
    undoImport->setObjectName(QStringLiteral("ActUndoImport"));
    connect(undoImport, &QAction::triggered, this, [this] {
        TFm_ImportUndo dlg(this);
        execModal(&dlg);
    });
    import->setMenu(importMenu);
    // The button's own click does the same as the menu's first entry.
    connect(import, &QToolButton::clicked, this, [this] { TFm_Import::run(this, m_login); });
    auto *reconcile = toolButton(this, "BtnReconcile", QStringLiteral("银行对账"));
    connect(reconcile, &QToolButton::clicked, this, [this] { TFm_Reconcile::run(this, m_login, m_accountId); });
    auto *exportButton = toolButton(this, "BtnExport", QStringLiteral("导出(&O)"));
    connect(exportButton, &QToolButton::clicked, this, &TFm_Balance::ExportJournal);
    auto *exit = toolButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    connect(exit, &QToolButton::clicked, this, [this] { ListWindow::closeHost(this); });
    for (QWidget *w : std::initializer_list<QWidget *>{add, del, edit, search, types, custom, set, print, dayBook, m_btnReceipt,
                                                       import, reconcile, exportButton, exit})
        bar->addWidget(w);
    bar->addStretch();
    m_editWidgets = {add, del, edit, types, custom, set, import};
    m_editActions = {addIncome, addPayout};
    return bar;
}

// Builds the filter row. The account selector is a menu of checkable actions that buildAccountMenu
// fills later. The retrieve button reloads with the current filter, and its menu sets a date
// period or clears the filter.
QHBoxLayout *TFm_Balance::buildFilters()
{
    auto *filters = new QHBoxLayout;
    m_accountButton = toolButton(this, "BtnAccount", QStringLiteral("所有帐户"));
    // InstantPopup: a click anywhere on the account button opens the account menu.
    m_accountButton->setPopupMode(QToolButton::InstantPopup);
    m_accountButton->setAutoRaise(false);
    m_accountButton->setMinimumWidth(100);
    m_accountMenu = new QMenu(m_accountButton);
    m_accountButton->setMenu(m_accountMenu);
    m_accountGroup = new QActionGroup(this);
    // Exclusive, so only one account entry is ever checked.
    m_accountGroup->setExclusive(true);
    m_from = new DateEdit(this);
    m_from->setObjectName(QStringLiteral("EdDateFrom"));
    m_to = new DateEdit(this);
    m_to->setObjectName(QStringLiteral("EdDateTo"));
    m_category = new CategoryTreeCombo(this);
    m_category->setObjectName(QStringLiteral("CbBalanceType"));
    m_owner = new QComboBox(this);
    m_owner->setObjectName(QStringLiteral("CbOwner"));
    m_owner->setEditable(true);
    // Typed text is limited to the length of the journal's Owner column; the title edit below is
    // limited to the Title column.
    m_owner->lineEdit()->setMaxLength(JournalStore::maxLength(QStringLiteral("Owner")));
    m_owner->setMinimumContentsLength(8);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("EdTitle"));
    m_title->setMaxLength(JournalStore::maxLength(QStringLiteral("Title")));
    auto *retrieve = toolButton(this, "BtnRetrieve", QStringLiteral("检索"));
    retrieve->setAutoRaise(false);
    auto *periods = new QMenu(retrieve);
    const std::pair<const char *, JournalQuery::Period> periodActions[] = {
        {"N_LastWeek", JournalQuery::Period::LastWeek},   {"N_LastMonth", JournalQuery::Period::LastMonth},
        {"N_LastYear", JournalQuery::Period::LastYear},   {"N_ThisWeek", JournalQuery::Period::ThisWeek},
        {"N_ThisMonth", JournalQuery::Period::ThisMonth}, {"N_ThisYear", JournalQuery::Period::ThisYear},
    };
    for (const auto &[name, period] : periodActions) {
        QAction *a = action(periods, name, JournalQuery::periodCaption(period));
        // A structured binding cannot be captured by a lambda before C++20, so the period is
        // copied into a plain variable first.
        const auto p = period;
        connect(a, &QAction::triggered, this, [this, p] { ShowPeriod(p); });
        periods->addAction(a);
    }
    periods->addSeparator();
    QAction *all = action(periods, "N_ShowAll", QStringLiteral("显示所有记录"));
    connect(all, &QAction::triggered, this, &TFm_Balance::ShowAllRecords);
    periods->addAction(all);
    retrieve->setMenu(periods);
    retrieve->setPopupMode(QToolButton::MenuButtonPopup);
    // Both the retrieve button and Return in the title field reload from the filter controls.
    connect(retrieve, &QToolButton::clicked, this, &TFm_Balance::ReloadJournal);
    connect(m_title, &QLineEdit::returnPressed, this, &TFm_Balance::ReloadJournal);

    filters->addWidget(m_accountButton);
    filters->addWidget(new QLabel(QStringLiteral("入帐时间从"), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("到"), this));
    filters->addWidget(m_to);
    filters->addWidget(new QLabel(QStringLiteral("收支分类"), this));
    filters->addWidget(m_category);
    filters->addWidget(new QLabel(QStringLiteral("经办人员"), this));
    filters->addWidget(m_owner);
    filters->addWidget(new QLabel(QStringLiteral("说明"), this));
    filters->addWidget(m_title, 1);
    filters->addWidget(retrieve);
    return filters;
}

void TFm_Balance::buildUi()
{
    QHBoxLayout *bar = buildToolBar();
    QHBoxLayout *filters = buildFilters();
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    StyleGrid(m_grid);
    m_grid->setFooterVisible(true);
    // The context menu repeats the add, delete and edit commands. m_popReceipt is kept so that
    // updateReceiptCommand can switch it together with the toolbar button.
    m_contextMenu = new QMenu(this);
    QAction *cIncome = action(m_contextMenu, "N_PopAddIncome", QStringLiteral("添加收入"));
    QAction *cPayout = action(m_contextMenu, "N_PopAddPayout", QStringLiteral("添加支出"));
    QAction *cDelete = action(m_contextMenu, "N_PopDelete", QStringLiteral("删除"));
    QAction *cEdit = action(m_contextMenu, "N_PopEdit", QStringLiteral("修改"));
    connect(cIncome, &QAction::triggered, this, [this] { AddEntry(1); });
    connect(cPayout, &QAction::triggered, this, [this] { AddEntry(2); });
    connect(cDelete, &QAction::triggered, this, &TFm_Balance::DeleteSelected);
    connect(cEdit, &QAction::triggered, this, &TFm_Balance::EditCurrent);
    m_contextMenu->addActions({cIncome, cPayout, cDelete, cEdit});
    m_contextMenu->addSeparator();
    m_popReceipt = action(m_contextMenu, "N_PopPrintReceipt", QStringLiteral("打印收据"));
    connect(m_popReceipt, &QAction::triggered, this, &TFm_Balance::PrintReceipt);
    m_contextMenu->addAction(m_popReceipt);
    QAction *cReconcile = action(m_contextMenu, "N_PopReconcile", QStringLiteral("银行对账"));
    connect(cReconcile, &QAction::triggered, this, [this] { TFm_Reconcile::run(this, m_login, m_accountId); });
    m_contextMenu->addAction(cReconcile);
    // A receipt is printed for money received: the command follows the current entry's kind.
    connect(m_grid, &DataGrid::currentRowChanged, this, &TFm_Balance::updateReceiptCommand);
    connect(m_grid, &DataGrid::selectionChanged, this, &TFm_Balance::updateReceiptCommand);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFm_Balance::updateReceiptCommand);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TFm_Balance::updateReceiptCommand); // rows read late
    // A failed row read goes to the status line instead of a message box.
    connect(m_model, &JournalModel::readFailed, this,
            [this](const QString &message) { ListWindow::report(ListWindow::statusLine(this), message); });
    // Sets the receipt command for the empty grid before any row exists.
    updateReceiptCommand();
    m_grid->setContextMenu(m_contextMenu);
    // The context menu's edit commands join the toolbar's, so applyRights disables them too.
    m_editActions << cIncome << cPayout << cDelete << cEdit;
    // The row argument is ignored; EditCurrent works on the grid's current row. Without the edit
    // right a double click does nothing.
    connect(m_grid, &DataGrid::doubleClicked, this, [this](int) {
        if (m_login.has(Right::EditJournal))
            EditCurrent();
    });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(bar);
    l->addLayout(filters);
    l->addWidget(m_grid, 1);
    l->addLayout(buildBusyMark());
    l->addWidget(ListWindow::statusLine(this));
    resize(1000, 600);
}

QHBoxLayout *TFm_Balance::buildBusyMark()
{
    // The busy mark while the database sorts a new order, counts a new filter or reads the rows to
    // print; the window keeps answering meanwhile, and the print read has a 取消.
    m_busy = new QLabel(this);
    m_busy->setObjectName(QStringLiteral("LblBusy"));
    m_busy->setVisible(false);
    m_cancelPrint = toolButton(this, "BtnCancelPrint", QStringLiteral("取消"));
    m_cancelPrint->setVisible(false);
    // Cancelling drops the print read; its busyChanged(false) then hides the mark and this button.
    connect(m_cancelPrint, &QToolButton::clicked, m_printReader, &BackgroundReader::cancel);
    connect(m_model, &JournalModel::sortingChanged, this, [this](bool on) { showBusy(Busy::Sorting, on); });
    connect(m_model, &JournalModel::countingChanged, this, [this](bool on) {
        // Once counting finishes, the cursor is placed on the kept entry or on the first row.
        showBusy(Busy::Counting, on);
        if (!on)
            placeCurrent();
    });
    connect(m_printReader, &BackgroundReader::busyChanged, this, [this](bool on) {
        showBusy(Busy::Printing, on);
        m_cancelPrint->setVisible(on);
    });
    // When the remaining keys arrive, a kept entry not yet found can still be reached.
    connect(m_model, &JournalModel::keysLoaded, this, &TFm_Balance::placeKeptEntry);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The list on show replaced by the same one read again: the entry current now stays.
        if (m_model->counting() && m_model->rowCount() > 0 && m_grid->currentRow() >= 0)
            m_keepId = currentBalanceId();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_busy);
    row->addWidget(m_cancelPrint);
    row->addStretch();
    return row;
}

// m_busyNow holds one bit per Busy value, so sorting, counting and printing can overlap. Each
// caller sets or clears only its own bit. The label reads 正在排序… whenever the sorting bit is set
// and 正在统计… otherwise, printing included. The mark and the busy cursor go away only when no bit is
// left.
void TFm_Balance::showBusy(Busy what, bool on)
{
    m_busyNow = on ? m_busyNow | int(what) : m_busyNow & ~int(what);
    m_busy->setText(m_busyNow & int(Busy::Sorting) ? QStringLiteral("正在排序…") : QStringLiteral("正在统计…"));
    m_busy->setVisible(m_busyNow != 0);
    if (m_busyNow != 0)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Entry 0 stands for all accounts and is checked at the start. After it come the open accounts
// only. Each action is named N_Account<id>, which is how SelectAccount finds it. If the read
// fails, only 所有帐户 remains.
void TFm_Balance::buildAccountMenu()
{
    auto addAccount = [this](int id, const QString &name) {
        QAction *a = m_accountMenu->addAction(name);
        a->setObjectName(QStringLiteral("N_Account%1").arg(id));
        a->setCheckable(true);
        a->setChecked(id == 0);
        m_accountGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, id] { SelectAccount(id); });
    };
    addAccount(0, QStringLiteral("所有帐户"));
    try {
        for (const LookupItem &a : LookupStore(DM_Main->ADOC_NSM).accounts(LookupStore::Accounts::Open))
            addAccount(a.id, a.name);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
}

// Looks the account up by action name. An id with no entry changes nothing: no check, no text, no
// reload. A match checks it, shows its name on the button, stores the id and reloads.
void TFm_Balance::SelectAccount(int accountId)
{
    const auto actions = m_accountMenu->actions();
    for (QAction *a : actions) {
        if (a->objectName() == QStringLiteral("N_Account%1").arg(accountId)) {
            a->setChecked(true);
            m_accountButton->setText(a->text());
            m_accountId = accountId;
            ReloadJournal();
            return;
        }
    }
}

// Maps the category combo's kind onto the query's choice. Only a tree node carries a name. Any
// other kind leaves f.category as constructed. showTransInfo comes from the settings dialog's
// stored value, not from a control here.
JournalFilter TFm_Balance::filter() const
{
    JournalFilter f;
    f.accountId = m_accountId;
    f.from = m_from->date();
    f.to = m_to->date();
    switch (m_category->currentKind()) {
    case CategoryTreeCombo::IncomeRoot: f.category.kind = CategoryChoice::IncomeRoot; break;
    case CategoryTreeCombo::ExpenseRoot: f.category.kind = CategoryChoice::ExpenseRoot; break;
    case CategoryTreeCombo::Node:
        f.category.kind = CategoryChoice::Node;
        f.category.name = m_category->currentName();
        break;
    default: break;
    }
    f.owner = m_owner->currentText();
    f.title = m_title->text();
    f.showTransInfo = TFm_BalanceSet::showTransInfo();
    return f;
}

qint64 TFm_Balance::currentBalanceId() const
{
    return m_model->balanceIdAt(m_grid->currentRow());
}

QVector<qint64> TFm_Balance::receiptEntries() const
{
    // Several rows selected: their income entries, in the journal's order; else the current row.
    QList<int> rows = m_grid->selectedRows();
    // With fewer than two rows selected, only the current row counts. Rows that are not income, or
    // have no positive BalanceID, are dropped. For example, three selected rows of which one is
    // income give one id.
    if (rows.size() < 2)
        rows = {m_grid->currentRow()};
    QVector<qint64> ids;
    for (int r : rows) {
        const JournalRow *row = m_model->rowAt(r);
        if (row && row->Type == toInt(EntryType::Income) && row->BalanceID > 0)
            ids << row->BalanceID;
    }
    return ids;
}

// False when there is no row at the current position.
bool TFm_Balance::currentIsIncome() const
{
    const JournalRow *row = m_model->rowAt(m_grid->currentRow());
    return row && row->Type == toInt(EntryType::Income);
}

void TFm_Balance::updateReceiptCommand()
{
    // Several rows: the command prints the income entries among them.
    const bool on = currentIsIncome() || m_grid->severalRowsSelected();
    m_btnReceipt->setEnabled(on);
    m_popReceipt->setEnabled(on);
}

// Reads a receipt for each income entry picked by receiptEntries and opens the preview. With
// nothing to print, a message appears only for a multi-row selection; a single non-income row
// returns silently.
void TFm_Balance::PrintReceipt()
{
    const QVector<qint64> ids = receiptEntries();
    if (ids.isEmpty()) {
        if (m_grid->severalRowsSelected())
            MsgBox::info(this, QStringLiteral("所选记录中没有收入记录，没有可打印的收据。"));
        return;
    }
    QVector<Receipt> receipts;
    try {
        receipts = LedgerReports::entryReceipts(DM_Main->ADOC_NSM, ids);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // For example, 3 ids and 2 receipts read give "有1条…". The list is reloaded, and the 2 receipts
    // are still printed.
    if (receipts.size() < ids.size()) {
        // Deleted or changed on another workstation meanwhile.
        MsgBox::info(this, ids.size() == 1 ? QStringLiteral("该记录已不存在或已不是收入记录。")
                                           : QStringLiteral("有%1条记录已不存在或已不是收入记录，不打印其收据。")
                                                 .arg(ids.size() - receipts.size()));
        ReloadJournal();
        if (receipts.isEmpty())
            return;
    }
    TrbPrintPreview::showDocument(this, std::make_unique<ReceiptDocument>(receipts));
}

// Opens a condition on the model and places the cursor. The pending refresh timer and the
// full-reload flag are dropped because this query replaces them. m_keepId is cleared before
// setQuery and set only afterwards, so whatever the model-reset handler stores during setQuery is
// replaced by keepId. On failure the list stays as it was. While counting goes on, placement waits
// for countingChanged(false).
void TFm_Balance::openQuery(const SqlCondition &cond, qint64 keepId)
{
    m_refresh->stop();
    m_fullReload = false;
    m_keepId = 0;
    try {
        m_model->setQuery(cond, m_accountId != 0); // the count comes from the key reader
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    m_keepId = keepId;
    if (!m_model->counting())
        placeCurrent();
}

qint64 TFm_Balance::entryToKeep() const
{
    // While a new list is counted the entry that was current before is still the one to keep.
    if (m_model->counting())
        return m_keepId;
    // Otherwise the entry under the cursor, or 0 for an empty list.
    return m_model->rowCount() > 0 ? currentBalanceId() : 0;
}

void TFm_Balance::placeCurrent()
{
    // The entry that was current, when it is among the keys read; else the first row until the
    // remaining keys come (placeKeptEntry), so that nothing reads them here.
    const int row = m_model->loadedRowOfBalanceId(m_keepId);
    // m_keepId is dropped once the entry is found, or once no more keys will come. Otherwise it
    // waits for placeKeptEntry. m_placedRow records where the cursor was put, so a later move by
    // the user can be detected.
    if (row >= 0 || m_model->allKeysLoaded())
        m_keepId = 0;
    m_placedRow = row >= 0 ? row : (m_model->rowCount() > 0 ? 0 : -1);
    if (m_placedRow >= 0)
        m_grid->setCurrentRow(m_placedRow);
}

void TFm_Balance::placeKeptEntry()
{
    // exchange clears m_keepId whether or not the entry is then placed.
    const qint64 keep = std::exchange(m_keepId, 0);
    if (keep <= 0 || m_model->counting() || m_grid->currentRow() != m_placedRow)
        return; // the user moved meanwhile
    if (const int row = m_model->loadedRowOfBalanceId(keep); row >= 0)
        m_grid->setCurrentRow(row);
}

// The entry to keep is taken before the condition is built. If building the condition fails, an
// error is shown and the list and cursor are left alone.
void TFm_Balance::ReloadJournal()
{
    const qint64 keep = entryToKeep();
    SqlCondition cond;
    try {
        cond = JournalQuery::conditionFor(*DM_Main, filter());
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    openQuery(cond, keep);
}

void TFm_Balance::scheduleRefresh()
{
    // Restarting the running timer merges calls made in the same pass of the event loop.
    m_refresh->start();
}

// A full reload runs when one was requested or when the model has no query yet. Otherwise the
// model's own condition is reopened, so a list opened by Search stays a search result instead of
// going back to the filter controls.
void TFm_Balance::refreshAfterChange()
{
    if (std::exchange(m_fullReload, false) || !m_model->hasQuery()) {
        ReloadJournal();
        return;
    }
    // Entries or balances changed elsewhere: the same list again, at the same entry.
    const qint64 keep = entryToKeep();
    openQuery(m_model->condition(), keep);
}

// Only the start depends on the period; the end is periodEnd(today) for every period.
void TFm_Balance::ShowPeriod(JournalQuery::Period period)
{
    const QDate today = JournalQuery::today();
    m_from->setDate(JournalQuery::periodStart(period, today));
    m_to->setDate(JournalQuery::periodEnd(today));
    ReloadJournal();
}

// Clears the dates and the title but keeps the account, category and operator.
void TFm_Balance::ShowAllRecords()
{
    m_from->clear();
    m_to->clear();
    m_title->clear();
    ReloadJournal();
}

// Loads the custom field definition and builds one grid column per model column. If the load
// fails, an empty definition is used. Custom columns get their caption, sum and visibility from
// the definition. The columns are replaced only when the count or a custom footer differs, so a
// restored layout keeps its widths and order. Caption, showability and visibility of the custom
// columns are then set in every case, and the footer source is bound again.
void TFm_Balance::applyCustomFields()
{
    try {
        m_custom = JournalStore::loadCustomFields(DM_Main->ADOC_NSM);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        m_custom = {};
    }
    using M = JournalModel;
    const QString amount = JournalModel::AmountFormat;
    QList<DataGridColumn> cols;
    for (int c = 0; c < M::ColumnCount; ++c) {
        const QString caption = M::columnCaption(c);
        DataGridColumn col;
        switch (c) {
        case M::ColRecID: col = DataGridColumn::rowNumber(caption).withWidth(64); break;
        case M::ColBalanceDate: col = DataGridColumn::date(QString(), caption); break;
        case M::ColIncome:
            col = DataGridColumn::money(QString(), caption, amount).withSum(amount).withGroupSum(QStringLiteral("   收入合计："));
            break;
        case M::ColPayout:
            col = DataGridColumn::money(QString(), caption, amount).withSum(amount).withGroupSum(QStringLiteral("   支出合计："));
            break;
        case M::ColBalance: col = DataGridColumn::money(QString(), caption, amount); break;
        case M::ColTitle: col = DataGridColumn::text(QString(), caption).withWidth(240); break; // 说明 whole
        case M::ColBalanceTypeName: col = DataGridColumn::text(QString(), caption).withFooterText(QStringLiteral("合计：")); break;
        default: col = DataGridColumn::text(QString(), caption); break;
        }
        // The row-number column shows the position and reads no model column; every other column
        // reads the model column with its own index.
        if (c != M::ColRecID)
            col.sourceColumn = c;
        col.field = QString();
        if (c >= M::ColCustom1 && c <= M::ColCustom5) {
            const int i = c - M::ColCustom1;
            // For example, with the definition present, at least one field visible and Visible[2]
            // set, column ColCustom1+2 is on and takes FieldName[2] as its caption when that name
            // is not empty.
            const bool on = m_custom.exists && m_custom.anyVisible() && m_custom.Visible[i];
            if (on && !m_custom.FieldName[i].isEmpty())
                col.caption = m_custom.FieldName[i];
            if (on && m_custom.Type[i] == CustomFieldType::Number) {
                col.kind = DataGridColumn::Kind::Text;
                col.withSum(amount);
            }
            if (!on)
                col.hidden(false);
            // The model gets the column's caption whether the column is on or not.
            m_model->setCustomCaption(i, col.caption);
        }
        cols << col;
    }
    // The custom columns' footers differ when a field has turned to or from Number, since only
    // Number fields get a sum.
    bool same = m_grid->columns().size() == cols.size();
    for (int c = M::ColCustom1; same && c <= M::ColCustom5; ++c)
        same = m_grid->columns().at(c).footer == cols.at(c).footer;
    if (!same)
        m_grid->setColumns(cols); // keeps widths and order through the layout file
    // The definition decides over the custom columns, also over a restored layout.
    for (int c = M::ColCustom1; c <= M::ColCustom5; ++c) {
        const DataGridColumn &col = cols.at(c);
        m_grid->setColumnCaption(c, col.caption);
        m_grid->setColumnUserCanShow(c, col.userCanShow);
        m_grid->setColumnVisible(c, col.visible);
    }
    m_grid->setModel(m_model);
    // Every summed column gets its value from one aggregate query, read off the GUI thread, so the
    // grid never walks the rows and the window keeps answering while a long list is summed; a
    // failed read is reported in the status line.
    ListWindow::setFooterSource(m_grid, ListWindow::statusLine(this),
                                [this](DataGridValues::FooterDeliver deliver, DataGridValues::FooterFailed failed) {
        // Maps the aggregate to grid columns: income, payout and the five custom columns. A custom
        // sum with no value becomes Money().
        auto toSums = [](const JournalModel::Sums &s) {
            QMap<int, Money> sums{{JournalModel::ColIncome, s.income}, {JournalModel::ColPayout, s.payout}};
            for (int i = 0; i < 5; ++i)
                sums.insert(JournalModel::ColCustom1 + i, s.custom[i].value_or(Money()));
            return sums;
        };
        // With no query yet, zero sums are delivered at once and nothing is read.
        if (!m_model->hasQuery()) {
            deliver(toSums({}));
            return;
        }
        // The condition and the number flags are captured by value, so the read does not touch the
        // window's members.
        const SqlCondition cond = m_model->condition();
        const std::array<bool, 5> numbers = m_custom.numberColumns();
        m_footerReader->read<JournalModel::Sums>(
            [cond, numbers](const Database &db) { return JournalModel::footerSums(db, cond, numbers); },
            [deliver, toSums](JournalModel::Sums s) { deliver(toSums(s)); }, failed);
    });
}

// Enables or disables the collected edit widgets and actions from the login's EditJournal right.
void TFm_Balance::applyRights()
{
    const bool edit = m_login.has(Right::EditJournal);
    for (QWidget *w : std::as_const(m_editWidgets))
        w->setEnabled(edit);
    for (QAction *a : std::as_const(m_editActions))
        a->setEnabled(edit);
}

// Types as the menus use them: 1 for income, 2 for payout. After the dialog closes, whether or not
// anything was saved, an income add reopens the model's current condition at the same entry, and a
// payout add reloads from the filter controls.
void TFm_Balance::AddEntry(int type)
{
    if (!m_login.has(Right::EditJournal))
        return;
    TFm_BalanceEdit dlg(m_login, this);
    dlg.OpenNew(type);
    execModal(&dlg);
    if (entryTypeOf(type) == EntryType::Income) {
        // The list reopened as it is, without moving.
        const qint64 keep = entryToKeep();
        openQuery(m_model->condition(), keep);
    } else {
        ReloadJournal();
    }
}

// Needs the edit right, a non-empty list and a current entry with a positive id. The list is
// reloaded afterwards even when OpenExisting refused or the dialog was cancelled.
void TFm_Balance::EditCurrent()
{
    if (!m_login.has(Right::EditJournal) || m_model->rowCount() == 0)
        return;
    const qint64 id = currentBalanceId();
    if (id <= 0)
        return;
    TFm_BalanceEdit dlg(m_login, this);
    if (dlg.OpenExisting(id))
        execModal(&dlg);
    ReloadJournal();
}

// Deletes the selected entries after confirmation; rows without a positive BalanceID are skipped.
// The store is given today's date and reports how many entries lost a match, which triggers
// EntryWriter's message. The list is reloaded even after a failed delete.
void TFm_Balance::DeleteSelected()
{
    if (!m_login.has(Right::EditJournal) || m_model->rowCount() == 0)
        return;
    const QList<int> rows = m_grid->selectedRows();
    if (rows.isEmpty())
        return;
    if (!MsgBox::confirm(this, QStringLiteral("您确认要删除所选收支记录吗?")))
        return;
    QVector<qint64> ids;
    ids.reserve(rows.size());
    for (int r : rows) {
        const qint64 id = m_model->balanceIdAt(r);
        if (id > 0)
            ids << id;
    }
    int unmatched = 0;
    try {
        WaitCursor wait;
        JournalStore::deleteEntries(*DM_Main, ids, JournalQuery::today(), &unmatched);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    if (unmatched > 0)
        MsgBox::info(this, EntryWriter::MatchDroppedMessage);
    ReloadJournal();
}

// The dialog's condition replaces the filter-based one for this list. A later ReloadJournal goes
// back to the filter controls.
void TFm_Balance::Search()
{
    TFm_BalanceSearch dlg(m_login, this);
    if (execModal(&dlg) != QDialog::Accepted)
        return;
    SqlCondition cond = dlg.condition();
    const qint64 keep = entryToKeep();
    openQuery(cond, keep);
}

void TFm_Balance::EditCategories()
{
    if (!m_login.has(Right::EditJournal))
        return;
    TFm_BalanceType dlg(this);
    execModal(&dlg);
    // A pending full reload runs here; otherwise the same list is reopened so that changed
    // category names show.
    refreshAfterChange();
}

void TFm_Balance::EditCustomFields()
{
    if (!m_login.has(Right::EditJournal))
        return;
    TFm_BalanceCustomField dlg(m_login, this);
    // Columns are rebuilt only when the dialog is accepted.
    if (execModal(&dlg) == QDialog::Accepted)
        applyCustomFields();
}

void TFm_Balance::EditSettings()
{
    if (!m_login.has(Right::EditJournal))
        return;
    TFm_BalanceSet dlg(m_login, this);
    // Accepting may change showTransInfo, which is part of filter(), so the list is read again.
    if (execModal(&dlg) == QDialog::Accepted)
        ReloadJournal();
}

void TFm_Balance::PrintJournal()
{
    // "收支明细": the rows as listed, read on the print reader with the company above them; the
    // preview opens when they are in, 取消 drops the read.
    const JournalKeyOrder order = m_model->keyOrder();
    const JournalFilter f = filter();
    const QString subtitle = ReportDefs::periodText(f.from, f.to, f.accountId == 0 ? QString() : m_accountButton->text());
    m_printReader->read<ReportData>(
        [order, subtitle](const Database &db) {
            ReportData report = ReportDefs::journal(LedgerReports::journalLines(db, order));
            report.subtitle = subtitle;
            report.company = LookupStore(db).companyName();
            return report;
        },
        [this](ReportData report) { TrbPrintPreview::showReport(this, report); },
        [this](const QString &message) { MsgBox::error(this, message); });
}

void TFm_Balance::ExportJournal()
{
    // A list that is still being counted has no rows to export yet.
    if (m_model->counting()) { // the list is empty until the new one is in
        MsgBox::info(this, QStringLiteral("正在统计记录，请稍后再导出。"));
        return;
    }
    // The journal's export field list; the balance column follows the account selector, and the
    // visible custom fields come last.
    QStringList fields{QStringLiteral("RecId"), QStringLiteral("BalanceDate"), QStringLiteral("VoucherWord"),
                       QStringLiteral("VoucherNo"), QStringLiteral("ClearingTypeName"), QStringLiteral("ClearingNo"),
                       QStringLiteral("AccountName"), QStringLiteral("balanceTypeName"), QStringLiteral("Income"),
                       QStringLiteral("Payout"),
                       m_accountId > 0 ? QStringLiteral("AccountBalance") : QStringLiteral("TotalBalance"),
                       QStringLiteral("Owner"), QStringLiteral("Title"), QStringLiteral("ProjectName")};
    QStringList captions{QStringLiteral("序号"), QStringLiteral("发生日期"), QStringLiteral("凭证字"),
                         QStringLiteral("凭证号"), QStringLiteral("结算方式"), QStringLiteral("结算号"),
                         QStringLiteral("所属帐户"), QStringLiteral("收支分类"), QStringLiteral("收入"),
                         QStringLiteral("支出"), QStringLiteral("余额"), QStringLiteral("收支人员"),
                         QStringLiteral("说明"), QStringLiteral("项目名称")};
    // Field names and captions grow in step: the fourteen fixed ones, then each custom field whose
    // Visible flag is set.
    for (int i = 0; i < 5; ++i) {
        if (m_custom.Visible[size_t(i)]) {
            fields << QStringLiteral("CustomField%1").arg(i + 1);
            captions << m_custom.FieldName[size_t(i)];
        }
    }
    // The model's field name for each grid column goes along with the model to the export dialog.
    QStringList columnFields;
    for (int c = 0; c < m_model->columnCount(); ++c)
        columnFields << m_model->columnField(c);
    TFm_ExportToExcel::run(this, fields, captions, QStringLiteral("收支记录"), m_model, columnFields);
}
