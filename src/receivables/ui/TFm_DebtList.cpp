/*
 * Implements the list window shared by receivables and payables, with everything that differs
 * taken from the DebtBook. The upper grid shows the debts of the period held in m_begin/m_end,
 * filtered by name and owner. reload pushes that period into the date edits and reads the rows in
 * the background through m_loader. showRows fills the model and selects a row. Then ReloadReceipts
 * reads that debt's settlements into the lower grid, and updateCommands sets the settlement
 * commands from the row's audit state and the user's rights. Each command opens an editor or calls
 * DebtStore, then reloads. m_open turns true with the first reload, and only then do journal
 * changes refresh the list.
 */
#include "TFm_DebtList.h"

#include "BackgroundReader.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "DebtReports.h"
#include "IniStore.h"
#include "ListLoader.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "StyleGrid.h"
#include "TFm_AcountReceivableEdit.h"
#include "TFm_PayEdit.h"
#include "TFm_PayReg.h"
#include "TFm_ReceiveReg.h"
#include "ToolIcons.h"
#include "TrbPrintPreview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Model columns of the debts grid (the fields the grid columns name).
const QStringList DebtFields = {QStringLiteral("ID"),         QStringLiteral("HappenDate"),  QStringLiteral("SettleDate"),
                                QStringLiteral("Counterparty"), QStringLiteral("BillNo"),    QStringLiteral("Should"),
                                QStringLiteral("Real"),       QStringLiteral("Balance"),     QStringLiteral("Owner"),
                                QStringLiteral("Term"),       QStringLiteral("ExamState"),   QStringLiteral("Remark"),
                                QStringLiteral("ChargeType"), QStringLiteral("BillID"),      QStringLiteral("ExamUserNum"),
                                QStringLiteral("UserNum"),    QStringLiteral("ExamDate"),    QStringLiteral("CounterpartyID")};
// The header labels of the settlement model; their order must match the values ReloadReceipts
// passes to rowItems.
const QStringList RegFields = {QStringLiteral("RegID"),    QStringLiteral("RegDate"),  QStringLiteral("Amount"),
                               QStringLiteral("AccountName"), QStringLiteral("UserName"), QStringLiteral("Person"),
                               QStringLiteral("Remark"),   QStringLiteral("UserNum"),  QStringLiteral("DebtID"),
                               QStringLiteral("AccountID")};

// Makes one read-only cell per value, holding the value in EditRole. A foreground is set on the
// first cell only.
QList<QStandardItem *> rowItems(const QVariantList &values, const QVariant &foreground = QVariant())
{
    QList<QStandardItem *> items;
    for (const QVariant &v : values) {
        auto *cell = new QStandardItem;
        cell->setData(v, Qt::EditRole);
        cell->setEditable(false);
        items << cell;
    }
    if (foreground.isValid())
        items.first()->setData(foreground, Qt::ForegroundRole);
    return items;
}

// An empty amount becomes an invalid QVariant, so its cell shows blank rather than 0.
QVariant moneyValue(const std::optional<Money> &m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

} // namespace

TFm_DebtList::TFm_DebtList(const DebtBook &book, const TCurrentLogin &login, QWidget *parent)
    : QWidget(parent), m_book(book), m_login(login), m_store(*DM_Main, book)
{
    setObjectName(book.windowName);
    setWindowTitle(book.windowCaption);
    resize(1100, 680);
    // The loader gets the main connection's connection string, not DM_Main itself. The read lambda
    // in reload works on the Database the loader hands it.
    m_loader = new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this);

    // The command bar must exist before the grid: buildDebtGrid makes m_menu the grid's popup
    // menu. The settlement part must exist before its grid is connected below.
    QToolBar *bar = buildCommands();
    auto *filter = new QToolBar(this);
    filter->setObjectName(QStringLiteral("FilterBar"));
    buildFilterBar(filter);
    buildDebtGrid();
    QWidget *lower = buildSettlementPart();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(filter);
    layout->addWidget(split, 1);
    layout->addWidget(m_loader->busyMark());

    // A double-click edits only for users with the edit right.
    connect(m_grid, &DataGrid::doubleClicked, this, [this] {
        if (editRight())
            EditClick();
    });
    // Every change of the current debt reads that debt's settlements again.
    connect(m_grid, &DataGrid::currentRowChanged, this, &TFm_DebtList::ReloadReceipts);
    if (book.kind == DebtKind::Receivable) {
        // In receivables, a double-click on the settlements of an audited debt only says that it
        // cannot be changed. Otherwise it does nothing.
        connect(m_regGrid, &DataGrid::doubleClicked, this, [this] {
            const int id = currentDebtId();
            for (const DebtRecord &r : std::as_const(m_rows))
                if (r.id == id && r.audited())
                    MsgBox::info(this, DebtStore::AuditedEditMessage);
        });
    }

    // The stored preset; any other value leaves the list closed until the user searches.
    const int index = ListPeriod::parseIndex(ReadIni(QStringLiteral("System"), book.listIndexKey,
                                                     QString::number(ListPeriod::DefaultIndex)));
    // With no stored value the default 6 opens the current month. A stored 0 or non-number gets no
    // period, so m_open stays false and only the commands are set.
    if (const auto p = ListPeriod::preset(index, QDate::currentDate())) {
        setPeriod(*p);
        ReloadList();
    } else {
        updateCommands();
    }
    DecorateCommands(this);
    // Debts, settlements or entries changed (here or on another workstation): an open list reads
    // the same period and filters again and stays on its row.
    connect(DM_Main, &TDM_Main::journalChanged, this, [this] {
        // A list that was never opened stays empty until the user searches or picks a preset.
        if (m_open)
            ReloadList();
    });
}

QToolBar *TFm_DebtList::buildCommands()
{
    using ListWindow::addCommand;
    QToolBar *bar = ListWindow::commandBar(this);
    m_menu = new QMenu(this);
    // Wraps a member function pointer into a callable that addCommand can run.
    const auto run = [this](void (TFm_DebtList::*slot)()) { return [this, slot] { (this->*slot)(); }; };
    m_actAdd = addCommand(bar, QStringLiteral("ActAdd"), QStringLiteral(" 添加(&A) "), run(&TFm_DebtList::AddClick), m_menu,
                          QStringLiteral("添加"));
    m_actDelete = addCommand(bar, QStringLiteral("ActDelete"), QStringLiteral("删除(&D)"), run(&TFm_DebtList::DeleteClick), m_menu,
                             QStringLiteral("删除"));
    m_actEdit = addCommand(bar, QStringLiteral("ActEdit"), QStringLiteral("修改(&E)"), run(&TFm_DebtList::EditClick), m_menu,
                           QStringLiteral("修改"));
    bar->addSeparator();
    // The payables menu has no audit item.
    QMenu *auditMenu = m_book.kind == DebtKind::Receivable ? m_menu : nullptr;
    // Passing no menu to the audit command keeps it off the payables popup menu; it stays on the
    // toolbar.
    if (auditMenu)
        m_menu->addSeparator();
    m_actAudit = addCommand(bar, QStringLiteral("ActAudit"), QStringLiteral("审核(&P)"), run(&TFm_DebtList::AuditClick), auditMenu,
                            QStringLiteral("审核"));
    m_actUnAudit = addCommand(bar, QStringLiteral("ActUnAudit"), QStringLiteral("取消审核"), run(&TFm_DebtList::UnAuditClick));
    bar->addSeparator();
    m_actPrint = addCommand(bar, QStringLiteral("ActPrint"), QStringLiteral("打印(&P)"), run(&TFm_DebtList::PrintClick));
    m_actExit = ListWindow::addCloseCommand(bar, this);

    // The audit commands follow the audit right; the changing commands the edit right.
    const bool exam = m_login.has(Right::Audit);
    // Rights are read once here, when the window is built. Later changes of the login's rights do
    // not reach these actions.
    m_actAudit->setEnabled(exam);
    m_actUnAudit->setEnabled(exam);
    for (QAction *a : {m_actAdd, m_actDelete, m_actEdit})
        a->setEnabled(editRight());
    return bar;
}

void TFm_DebtList::buildDebtGrid()
{
    const DebtBook &book = m_book;
    m_model = new QStandardItemModel(this);
    // The model's column names are the DebtFields, so the grid columns find their data by field
    // name. The value order in showRows must follow DebtFields.
    m_model->setHorizontalHeaderLabels(DebtFields);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridDebt"));
    // Positive and negative group sums are shown with thousands separators and two decimals.
    const QString sumFmt = QStringLiteral(",0.00;-,0.00");
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::date(QStringLiteral("HappenDate"), QStringLiteral("发生日期")).withWidth(90),
        DataGridColumn::date(QStringLiteral("SettleDate"), book.settleDateCaption).withWidth(90),
        DataGridColumn::text(QStringLiteral("Counterparty"), QStringLiteral("单位名称")).withWidth(160),
        DataGridColumn::text(QStringLiteral("BillNo"), QStringLiteral("单据号")).withWidth(90),
        DataGridColumn::money(QStringLiteral("Should"), book.shouldCaption).withSum().withGroupSum(book.shouldCaption + QStringLiteral("合计:"), sumFmt).withWidth(100),
        DataGridColumn::money(QStringLiteral("Real"), book.realCaption).withSum().withGroupSum(book.realCaption + QStringLiteral("合计:"), sumFmt).withWidth(100),
        DataGridColumn::money(QStringLiteral("Balance"), QStringLiteral("余额")).withSum().withGroupSum(QStringLiteral("余额合计:"), sumFmt).withWidth(100),
        DataGridColumn::text(QStringLiteral("Owner"), QStringLiteral("经办人")).withWidth(80),
        DataGridColumn::text(QStringLiteral("Term"), QStringLiteral("期限")).withWidth(60),
        DataGridColumn::number(QStringLiteral("ExamState"), QStringLiteral("审核状态"))
            .withDisplay([](const QVariant &v) { return v.toInt() == 1 ? QStringLiteral("☑") : QStringLiteral("☐"); })
            .withAlignment(Qt::AlignCenter)
            .withWidth(60),
        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("备注")).withWidth(200),
        DataGridColumn::number(QStringLiteral("ChargeType"), QStringLiteral("ChargeType")).hidden(),
        DataGridColumn::number(QStringLiteral("BillID"), book.billId).hidden(),
        DataGridColumn::number(QStringLiteral("ExamUserNum"), QStringLiteral("ExamUserNum")).hidden(),
        DataGridColumn::number(QStringLiteral("UserNum"), QStringLiteral("UserNum")).hidden(),
        DataGridColumn::date(QStringLiteral("ExamDate"), QStringLiteral("ExamDate")).hidden(),
        DataGridColumn::number(QStringLiteral("CounterpartyID"), book.counterpartyId).hidden(),
        DataGridColumn::number(QStringLiteral("ID"), book.key).hidden(),
    });
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    m_grid->setContextMenu(m_menu);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this, DataGrid::MainLayout);
}

QWidget *TFm_DebtList::buildSettlementPart()
{
    const DebtBook &book = m_book;
    using ListWindow::addCommand;
    m_regBar = ListWindow::commandBar(this, QStringLiteral("RegBar"));
    m_actRegNew = addCommand(m_regBar, QStringLiteral("ActRegNew"), book.regButton, [this] { RegNewClick(); });
    m_actRegEdit = addCommand(m_regBar, QStringLiteral("ActRegEdit"), QStringLiteral("修改(&M)"), [this] { RegEditClick(); });
    m_actRegDelete = addCommand(m_regBar, QStringLiteral("ActRegDelete"), QStringLiteral("删除(&R)"), [this] { RegDeleteClick(); });
    m_regModel = new QStandardItemModel(this);
    m_regModel->setHorizontalHeaderLabels(RegFields);
    m_regGrid = new DataGrid(this);
    m_regGrid->setObjectName(QStringLiteral("GridReg"));
    m_regGrid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::date(QStringLiteral("RegDate"), QStringLiteral("登记日期")).withWidth(90),
        DataGridColumn::money(QStringLiteral("Amount"), book.regMoneyCaption).withSum().withWidth(110),
        DataGridColumn::text(QStringLiteral("AccountName"), QStringLiteral("帐户名称")).withWidth(140),
        DataGridColumn::text(QStringLiteral("UserName"), QStringLiteral("经办人")).withWidth(80),
        DataGridColumn::text(QStringLiteral("Person"), book.regPersonCaption).withWidth(100),
        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("备注")).withWidth(200),
        DataGridColumn::number(QStringLiteral("UserNum"), QStringLiteral("UserNum")).hidden(),
        DataGridColumn::number(QStringLiteral("RegID"), QStringLiteral("RegID")).hidden(),
        DataGridColumn::number(QStringLiteral("DebtID"), book.key).hidden(),
        DataGridColumn::number(QStringLiteral("AccountID"), QStringLiteral("AccountID")).hidden(),
    });
    m_regGrid->setModel(m_regModel);
    m_regGrid->setFooterVisible(true);
    // The settlement grid lists one debt's settlements and offers no grouping.
    m_regGrid->setGroupingAllowed(false);
    StyleGrid(m_regGrid);
    m_regGrid->useLayoutOf(this, DataGrid::DetailLayout);

    auto *lower = new QWidget(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto *regBars = new QHBoxLayout;
    regBars->setContentsMargins(0, 0, 0, 0);
    regBars->setSpacing(0);
    regBars->addWidget(m_regBar);
    // The receipt of money received can be printed also when the receivable is audited: it has a
    // toolbar of its own beside the frozen one, and the settlements' popup menu.
    if (book.kind == DebtKind::Receivable) {
        // A separate bar keeps the receipt command usable when updateCommands disables m_regBar
        // for an audited debt.
        QToolBar *regPrintBar = ListWindow::commandBar(this, QStringLiteral("RegPrintBar"));
        auto *regMenu = new QMenu(this);
        m_actRegReceipt = addCommand(regPrintBar, QStringLiteral("ActRegPrintReceipt"), QStringLiteral("打印收据"),
                                     [this] { RegPrintReceiptClick(); }, regMenu);
        m_regGrid->setContextMenu(regMenu);
        regBars->addWidget(regPrintBar);
    }
    regBars->addStretch();
    lowerLayout->addLayout(regBars);
    lowerLayout->addWidget(m_regGrid, 1);
    return lower;
}

TFm_DebtList::~TFm_DebtList()
{
    // The child widgets go after this destructor has run; the signals they send while going (the
    // current row or item changing) must not reach this half-destroyed window.
    const auto children = findChildren<QObject *>();
    // Cutting every connection from the children to this window means no slot runs during their
    // teardown.
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

bool TFm_DebtList::editRight() const
{
    // Each kind checks its own edit right.
    return m_login.has(m_book.kind == DebtKind::Receivable ? Right::EditReceivables : Right::EditPayables);
}

std::unique_ptr<TFm_DebtEdit> TFm_DebtList::newEditor(const DebtRecord &rec)
{
    // The editor is a child of this window and is owned by the returned pointer, so it is deleted
    // when the caller's scope ends.
    if (m_book.kind == DebtKind::Receivable)
        return std::make_unique<TFm_AcountReceivableEdit>(m_store, rec, m_login, this);
    return std::make_unique<TFm_PayEdit>(m_store, rec, m_login, this);
}

std::unique_ptr<TFm_SettlementReg> TFm_DebtList::newRegEditor(const SettlementRecord &rec)
{
    if (m_book.kind == DebtKind::Receivable)
        return std::make_unique<TFm_ReceiveReg>(m_store, rec, m_login, this);
    return std::make_unique<TFm_PayReg>(m_store, rec, m_login, this);
}

void TFm_DebtList::buildFilterBar(QToolBar *bar)
{
    bar->addWidget(new QLabel(QStringLiteral(" 发生日期从 "), bar));
    m_beginEdit = new DateEdit(bar);
    m_beginEdit->setObjectName(QStringLiteral("DateBegin"));
    bar->addWidget(m_beginEdit);
    bar->addWidget(new QLabel(QStringLiteral(" 至 "), bar));
    m_endEdit = new DateEdit(bar);
    m_endEdit->setObjectName(QStringLiteral("DateEnd"));
    bar->addWidget(m_endEdit);
    bar->addWidget(new QLabel(QStringLiteral(" 单位名称 "), bar));
    m_name = new QLineEdit(bar);
    m_name->setObjectName(QStringLiteral("EdtCustomerName"));
    m_name->setMaxLength(120);
    m_name->setMaximumWidth(160);
    bar->addWidget(m_name);
    bar->addWidget(new QLabel(QStringLiteral(" 经办人 "), bar));
    m_owner = new QLineEdit(bar);
    m_owner->setObjectName(QStringLiteral("EdtOwner"));
    m_owner->setMaxLength(50);
    m_owner->setMaximumWidth(100);
    bar->addWidget(m_owner);
    m_search = new QToolButton(bar);
    m_search->setObjectName(QStringLiteral("BtnSearch"));
    m_search->setText(QStringLiteral("检索(&S)"));
    m_search->setPopupMode(QToolButton::MenuButtonPopup);
    m_presetMenu = new QMenu(m_search);
    const QStringList captions = ListPeriod::captions();
    // Menu item i runs preset i + 1, the preset whose caption it shows; the object names run
    // N_Preset1 to N_Preset7.
    for (int i = 0; i < captions.size(); ++i) {
        QAction *a = m_presetMenu->addAction(captions[i]);
        a->setObjectName(QStringLiteral("N_Preset%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] { ApplyPreset(i + 1); });
    }
    m_search->setMenu(m_presetMenu);
    // The button's main part, or Enter in either text filter, searches with the date edits; its
    // arrow opens the presets.
    connect(m_search, &QToolButton::clicked, this, &TFm_DebtList::SearchClick);
    connect(m_name, &QLineEdit::returnPressed, this, &TFm_DebtList::SearchClick);
    connect(m_owner, &QLineEdit::returnPressed, this, &TFm_DebtList::SearchClick);
    bar->addWidget(m_search);
}

void TFm_DebtList::setPeriod(const Period &p)
{
    m_begin = p.begin;
    m_end = p.end;
}

void TFm_DebtList::ApplyPreset(int index)
{
    const auto p = ListPeriod::preset(index, QDate::currentDate());
    if (!p)
        return;
    // Only an index that names a preset is stored; it becomes the period this list opens with next
    // time.
    WriteIni(QStringLiteral("System"), m_book.listIndexKey, QString::number(index));
    setPeriod(*p);
    // The current debt is selected again if it is still listed. keepInView is false, so the
    // filters may drop it.
    reload(m_open ? currentDebtId() : 0, false);
}

void TFm_DebtList::SearchClick()
{
    // Empty date edits become 1 January 2000 and 31 December of this year, and reload then writes
    // those dates back into the edits.
    setPeriod(ListPeriod::search(m_beginEdit->date(), m_endEdit->date(), QDate::currentDate()));
    reload(m_open ? currentDebtId() : 0, false);
}

int TFm_DebtList::currentDebtId() const
{
    const int row = m_grid->currentRow();
    // Returns 0 when no row is current. Every command treats 0 as no debt.
    return row < 0 ? 0 : m_grid->fieldValue(row, QStringLiteral("ID")).toInt();
}

int TFm_DebtList::currentSettlementId() const
{
    const int row = m_regGrid->currentRow();
    return row < 0 ? 0 : m_regGrid->fieldValue(row, QStringLiteral("RegID")).toInt();
}

void TFm_DebtList::selectDebt(int id)
{
    // Example: with id 0, or an id no longer listed, a receivables list of 20 rows selects row 19
    // and a payables list selects row 0.
    const int row = id > 0 ? m_grid->findRow(QStringLiteral("ID"), id) : -1;
    if (row >= 0)
        m_grid->setCurrentRow(row);
    else if (m_model->rowCount() > 0) // receivables open on their last row, payables on their first
        m_grid->setCurrentRow(m_book.kind == DebtKind::Receivable ? m_model->rowCount() - 1 : 0);
}

void TFm_DebtList::ReloadList()
{
    // The current debt is asked to stay in the list even where the filters would drop it.
    reload(m_open ? currentDebtId() : 0, true);
}

void TFm_DebtList::reload(int keep, bool keepInView)
{
    // The edits always show the period actually listed, such as the dates a preset chose.
    m_beginEdit->setDate(m_begin);
    m_endEdit->setDate(m_end);
    DebtFilter f;
    f.begin = m_begin;
    f.end = m_end;
    f.counterparty = m_name->text();
    f.owner = m_owner->text();
    // Without keepInView the kept id only picks the row to select, and the filters alone decide
    // which rows appear.
    if (keepInView)
        f.keepId = keep; // the row just worked on does not vanish because of the filters
    // Set before the read starts, so a journal change during the read already reloads.
    m_open = true;
    // A debt the user makes current while the rows are read stays current.
    const auto kept = [this, keep, from = currentDebtId()] { return currentDebtId() == from ? keep : currentDebtId(); };
    // Example: the read starts with debt 12 current and keep 12; if the user clicks debt 15 before
    // the rows arrive, 15 is selected instead. The read captures only the kind and the filter, not
    // the window. A failed read shows its message and empties the grid.
    m_loader->load<QVector<DebtRecord>>(
        [kind = m_book.kind, f](const Database &db) { return DebtStore::list(db, DebtBook::of(kind), f); },
        [this, kept](QVector<DebtRecord> rows) { showRows(rows, kept()); },
        [this, kept](const QString &message) {
            MsgBox::error(this, message);
            showRows({}, kept());
        });
    // The rows on show stay until the read finishes, and the commands follow them until then.
    updateCommands(); // for the rows on show until the new ones come
}

bool TFm_DebtList::isReading() const
{
    return m_loader->isBusy();
}

void TFm_DebtList::showRows(const QVector<DebtRecord> &rows, int keep)
{
    m_rows = rows;
    {
        // Blocked so that removing and adding rows sends no current-row changes. The settlements
        // are read once, after the selection.
        const QSignalBlocker block(m_grid);
        m_model->removeRows(0, m_model->rowCount());
        for (const DebtRecord &r : std::as_const(m_rows)) {
            const QVariantList values{r.id,         r.HappenDate, r.SettleDate, r.Counterparty,  r.BillNo, moneyValue(r.Should),
                                      moneyValue(r.Real), QVariant::fromValue(r.Balance), r.Owner, r.Term, r.ExamState, r.Remark,
                                      r.ChargeType, r.BillID,     r.ExamUserNum, r.UserNum,       r.ExamDate, r.CounterpartyID};
            // An audited debt gets AuditedColor on its first cell.
            m_model->appendRow(rowItems(values, r.audited() ? QVariant(AuditedColor) : QVariant()));
        }
    }
    // Selecting the row sends no current-row change while the signals are unblocked, so
    // ReloadReceipts is called directly after it.
    selectDebt(keep);
    ReloadReceipts();
}

void TFm_DebtList::ReloadReceipts()
{
    // The settlement that was current is selected again if it is still there.
    const int keep = currentSettlementId();
    const int debtId = currentDebtId();
    QVector<SettlementRecord> regs;
    // With no debt current, the settlement grid is emptied and no query is made.
    if (debtId > 0) {
        try {
            regs = m_store.settlements(debtId);
        } catch (const DbError &e) {
            MsgBox::error(this, e.message());
        }
    }
    m_regModel->removeRows(0, m_regModel->rowCount());
    for (const SettlementRecord &s : std::as_const(regs)) {
        m_regModel->appendRow(rowItems({s.RegID, s.RegDate, moneyValue(s.Amount), s.AccountName, s.UserName, s.Person, s.Remark,
                                        s.UserNum, s.DebtID, s.AccountID}));
    }
    // If the kept settlement is gone, the first row is selected.
    m_regGrid->selectKeyOrFirst(QStringLiteral("RegID"), keep);
    updateCommands();
}

void TFm_DebtList::updateCommands()
{
    // The audit state comes from the rows last read, not from the database.
    bool audited = false;
    const int id = currentDebtId();
    for (const DebtRecord &r : std::as_const(m_rows))
        if (r.id == id)
            audited = r.audited();
    // The settlements of an audited debt are frozen.
    const bool regs = id > 0 && !audited && editRight();
    // The settlement commands need a current debt that is not audited, plus the edit right.
    m_actRegNew->setEnabled(regs);
    m_actRegEdit->setEnabled(regs);
    m_actRegDelete->setEnabled(regs);
    // Without the edit right the bar stays enabled but its three commands do not; an audited debt
    // disables the whole bar.
    m_regBar->setEnabled(id > 0 && !audited);
    // The receipt can be printed for an audited debt too, as long as it has settlements.
    if (m_actRegReceipt)
        m_actRegReceipt->setEnabled(id > 0 && m_regModel->rowCount() > 0);
}

void TFm_DebtList::AddClick()
{
    DebtRecord rec;
    // A new debt records the logged-in user as its creator.
    rec.UserNum = m_login.UserID;
    const auto dlg = newEditor(rec);
    // Accepting passes the new record's id to reload, which keeps the row listed whatever the
    // filters say.
    if (execModal(dlg.get()) == QDialog::Accepted) {
        // The new row shows at once, also when the filters would leave it out.
        reload(dlg->record().id, true);
    }
}

void TFm_DebtList::EditClick()
{
    const int id = currentDebtId();
    if (id <= 0)
        return;
    // The debt is read again from the database. If it is gone, rowForEdit shows GoneMessage and
    // reloads the list.
    std::optional<DebtRecord> rec =
        rowForEdit(this, [&] { return m_store.load(id); }, DebtStore::GoneMessage, [this] { ReloadList(); });
    if (!rec)
        return;
    // This audit check uses the fresh record, so an audit made elsewhere since the last read is
    // caught.
    if (rec->audited()) {
        MsgBox::info(this, DebtStore::AuditedEditMessage);
        ReloadList();
        return;
    }
    const auto dlg = newEditor(*rec);
    if (execModal(dlg.get()) == QDialog::Accepted)
        ReloadList();
}

void TFm_DebtList::DeleteClick()
{
    const int id = currentDebtId();
    if (id <= 0)
        return;
    // This check uses the rows last read; a debt audited elsewhere since then is left for the
    // store to refuse.
    for (const DebtRecord &r : std::as_const(m_rows)) {
        if (r.id == id && r.audited()) {
            MsgBox::info(this, DebtStore::AuditedDeleteMessage);
            return;
        }
    }
    if (!MsgBox::confirm(this, DebtStore::ConfirmDeleteMessage))
        return;
    try {
        m_store.remove(id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Reloads after a failure too, so the list shows what is actually stored.
    ReloadList();
}

void TFm_DebtList::AuditClick()
{
    const int id = currentDebtId();
    if (id <= 0)
        return;
    try {
        m_store.audit(id, m_login.UserID, QDate::currentDate());
    } catch (const DbError &e) {
        // The list is reloaded before the message, so the user sees the current state while
        // reading it.
        ReloadList(); // the row may be gone
        MsgBox::error(this, e.message());
        return;
    }
    ReloadList();
    MsgBox::info(this, DebtStore::AuditDoneMessage);
}

void TFm_DebtList::UnAuditClick()
{
    const int id = currentDebtId();
    if (id <= 0)
        return;
    try {
        m_store.cancelAudit(id);
    } catch (const DbError &e) {
        ReloadList(); // the row may be gone
        MsgBox::error(this, e.message());
        return;
    }
    ReloadList();
    MsgBox::info(this, DebtStore::AuditCancelledMessage);
}

void TFm_DebtList::PrintClick()
{
    TrbPrintPreview::showReport(this, DebtReports::debtList(m_book, m_rows));
}

void TFm_DebtList::RegNewClick()
{
    const int id = currentDebtId();
    if (id <= 0)
        return;
    SettlementRecord rec;
    rec.DebtID = id;
    rec.UserNum = m_login.UserID;
    rec.RegDate = QDate::currentDate();
    // The new settlement starts with the debt's own account.
    for (const DebtRecord &r : std::as_const(m_rows))
        if (r.id == id)
            rec.AccountID = r.AccountID;
    const auto dlg = newRegEditor(rec);
    if (execModal(dlg.get()) == QDialog::Accepted)
        ReloadList();
}

void TFm_DebtList::RegEditClick()
{
    const int regId = currentSettlementId();
    if (regId <= 0)
        return;
    std::optional<SettlementRecord> rec;
    try {
        // A settlement that no longer exists gives an empty result; no dialog opens and only the
        // settlements are read again.
        rec = m_store.loadSettlement(regId);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    if (rec) {
        const auto dlg = newRegEditor(*rec);
        if (execModal(dlg.get()) == QDialog::Accepted) {
            ReloadList();
            return;
        }
    }
    // Reached on cancel or when the settlement is gone. Only the lower grid is refreshed, since
    // the debt's balance did not change.
    ReloadReceipts();
}

void TFm_DebtList::RegPrintReceiptClick()
{
    const int regId = currentSettlementId();
    if (regId <= 0)
        return;
    std::optional<Receipt> receipt;
    try {
        // The receipt is built from the stored settlement, so it reflects the database rather than
        // the grid.
        receipt = DebtReports::settlementReceipt(m_store, regId);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // The settlement was removed since the grid was read.
    if (!receipt) {
        MsgBox::info(this, DebtStore::GoneMessage);
        ReloadReceipts();
        return;
    }
    TrbPrintPreview::showDocument(this, std::make_unique<ReceiptDocument>(QVector<Receipt>{*receipt}));
}

void TFm_DebtList::RegDeleteClick()
{
    const int regId = currentSettlementId();
    if (regId <= 0)
        return;
    if (!MsgBox::confirm(this, DebtStore::ConfirmDeleteMessage))
        return;
    try {
        m_store.removeSettlement(regId);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Reloads the whole list, since removing a settlement changes the debt's balance in the upper
    // grid; this also happens after a failure.
    ReloadList();
}
