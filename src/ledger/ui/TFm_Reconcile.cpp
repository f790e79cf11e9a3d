/*
 * Matches a bank account's book entries against imported bank statement lines, one month at a
 * time. The book entries sit in the left grid and the statement lines in the right. reload reads
 * the month through m_loader, and showMonth fills both models, colouring each row as matched or
 * open by its MatchID. Every command that changes data (statement import, automatic match, manual
 * match, unmatch) calls reload afterwards, and so does DM_Main's journalChanged. The
 * reconciliation statement is computed on a second loader, m_sheetLoader, and then previewed or
 * exported. Commands that change data are disabled without the EditJournal right.
 */
#include "TFm_Reconcile.h"

#include "BackgroundReader.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "ListLoader.h"
#include "LookupStore.h"
#include "EntryImport.h"
#include "MsgBox.h"
#include "ReconcileStatement.h"
#include "StyleGrid.h"
#include "TFm_ExportToExcel.h"
#include "TableSource.h"
#include "TrbPrintPreview.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Status texts for the State column, chosen by whether the row's MatchID is nonzero.
const QString StateMatched = QStringLiteral("已对账");
const QString StateOpen = QStringLiteral("未对账");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, pressing Enter in the month or day field does not trigger one of the
    // bar's commands.
    b->setAutoDefault(false);
    return b;
}

QStandardItem *item(const QVariant &value, qint64 matchId)
{
    auto *it = new QStandardItem;
    it->setData(value, Qt::EditRole);
    // Any nonzero match id counts as matched. Every cell of a row gets the same colour.
    it->setData(matchId ? TFm_Reconcile::matchedColor() : TFm_Reconcile::unmatchedColor(), Qt::ForegroundRole);
    return it;
}

QVariant moneyIf(bool on, Money m)
{
    // The amount goes into only one of the income and payout columns, and the other cell stays
    // empty, so each column's sum adds only its own side.
    return on ? QVariant::fromValue(m) : QVariant();
}

} // namespace

TFm_Reconcile::TFm_Reconcile(const TCurrentLogin &login, int accountId, QWidget *parent)
    : QDialog(parent), m_login(login)
{
    setObjectName(QStringLiteral("Fm_Reconcile"));
    setWindowTitle(QStringLiteral("银行对账"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1100, 640);
    m_loader = new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this);
    m_sheetLoader = new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this);
    buildUi();
    // Only open accounts are listed. setAccount ignores an id that is not in the list, such as 0
    // or a closed account, and leaves the first account chosen.
    const Database &db = DM_Main->ADOC_NSM;
    for (const LookupItem &a : LookupStore(db).accounts(LookupStore::Accounts::Open))
        m_account->addItem(a.name, a.id);
    setAccount(accountId);
    // The day window starts from the value stored in the database. autoMatch saves it back only
    // when the user changed it.
    m_window->setValue(BankReconcile::windowDays(db));
    m_month->setDate(QDate::currentDate());
    // The signals are connected only after the account list and the date are filled, so filling
    // them starts no read. The single read comes at the end of the constructor.
    connect(m_account, &QComboBox::currentIndexChanged, this, &TFm_Reconcile::reload);
    connect(m_month, &QDateEdit::dateChanged, this, &TFm_Reconcile::reload);
    // Matches made on this or another workstation, and changed entries, show at once.
    connect(DM_Main, &TDM_Main::journalChanged, this, &TFm_Reconcile::reload);
    reload();
}

TFm_Reconcile::~TFm_Reconcile()
{
    // The connection is dropped first, after checking DM_Main for null, so no journalChanged
    // reaches reload while the dialog is being destroyed.
    if (DM_Main)
        disconnect(DM_Main, nullptr, this, nullptr);
}

void TFm_Reconcile::run(QWidget *parent, const TCurrentLogin &login, int accountId)
{
    TFm_Reconcile dlg(login, accountId, parent);
    execModal(&dlg);
}

QColor TFm_Reconcile::matchedColor()
{
    return QColor(0x00, 0x80, 0x00);
}

QColor TFm_Reconcile::unmatchedColor()
{
    return QColor(0xC0, 0x00, 0x00);
}

void TFm_Reconcile::buildUi()
{
    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("CbxAccount"));
    m_account->setMinimumContentsLength(12);
    m_month = new QDateEdit(this);
    m_month->setObjectName(QStringLiteral("EdMonth"));
    m_month->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    m_window = new QSpinBox(this);
    m_window->setObjectName(QStringLiteral("EdDateWindow"));
    m_window->setRange(0, 366);
    m_window->setSuffix(QStringLiteral(" 天"));
    bar->addWidget(new QLabel(QStringLiteral("帐户："), this));
    bar->addWidget(m_account);
    bar->addWidget(new QLabel(QStringLiteral("月份："), this));
    bar->addWidget(m_month);
    bar->addWidget(new QLabel(QStringLiteral("日期相差不超过"), this));
    bar->addWidget(m_window);
    bar->addSpacing(12);
    // Commands marked as edits are disabled without the right. The statement and its export are
    // always available.
    const bool canEdit = m_login.has(Right::EditJournal);
    const struct {
        const char *name;
        const char16_t *text;
        void (TFm_Reconcile::*slot)();
        bool edits;
    } commands[] = {
        {"BtnImportStatement", u"导入对账单", nullptr, true},
        {"BtnAutoMatch", u"自动对账", &TFm_Reconcile::autoMatch, true},
        {"BtnMatch", u"对账", &TFm_Reconcile::matchSelected, true},
        {"BtnUnmatch", u"取消对账", &TFm_Reconcile::unmatchSelected, true},
        {"BtnStatement", u"余额调节表", &TFm_Reconcile::showStatement, false},
        {"BtnExportStatement", u"导出调节表", &TFm_Reconcile::exportStatement, false},
    };
    for (const auto &c : commands) {
        QPushButton *b = button(this, c.name, QString::fromUtf16(c.text));
        // The import command has no member pointer because importStatement takes a file name. The
        // lambda calls it with no argument, so it asks for a file.
        if (c.slot)
            connect(b, &QPushButton::clicked, this, c.slot);
        else
            connect(b, &QPushButton::clicked, this, [this] { importStatement(); });
        b->setEnabled(canEdit || !c.edits);
        bar->addWidget(b);
    }
    bar->addStretch();
    QPushButton *close = button(this, "BtnClose", QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    top->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    // Builds one half of the splitter: a caption, a styled DataGrid with a sum footer, and a model
    // owned by the dialog.
    const auto side = [&](const QString &caption, DataGrid *&grid, QStandardItemModel *&model, const char *name) {
        auto *box = new QWidget(split);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new QLabel(caption, box));
        grid = new DataGrid(box);
        grid->setObjectName(QString::fromLatin1(name));
        StyleGrid(grid);
        grid->setFooterVisible(true);
        model = new QStandardItemModel(this);
        v->addWidget(grid, 1);
        split->addWidget(box);
    };
    side(QStringLiteral("银行存款日记账"), m_book, m_bookModel, "GridBook");
    side(QStringLiteral("银行对账单"), m_bank, m_bankModel, "GridBank");
    // The grid columns refer to fields by these header names. BalanceID, LineID and MatchID get no
    // visible column but stay in the model, where selectedKeys reads them.
    m_bookModel->setHorizontalHeaderLabels({QStringLiteral("BalanceID"), QStringLiteral("MatchID"), QStringLiteral("Date"),
                                            QStringLiteral("Title"), QStringLiteral("ClearingNo"), QStringLiteral("Income"),
                                            QStringLiteral("Payout"), QStringLiteral("State")});
    m_bankModel->setHorizontalHeaderLabels({QStringLiteral("LineID"), QStringLiteral("MatchID"), QStringLiteral("Date"),
                                            QStringLiteral("Title"), QStringLiteral("RefNo"), QStringLiteral("Counterparty"),
                                            QStringLiteral("Income"), QStringLiteral("Payout"), QStringLiteral("RunBalance"),
                                            QStringLiteral("State")});
    m_book->setColumns({DataGridColumn::rowNumber(), DataGridColumn::date(QStringLiteral("Date"), QStringLiteral("日期")),
                        DataGridColumn::text(QStringLiteral("Title"), QStringLiteral("摘要")).withWidth(160),
                        DataGridColumn::text(QStringLiteral("ClearingNo"), QStringLiteral("结算号")),
                        DataGridColumn::money(QStringLiteral("Income"), QStringLiteral("收入")).withSum(),
                        DataGridColumn::money(QStringLiteral("Payout"), QStringLiteral("支出")).withSum(),
                        DataGridColumn::text(QStringLiteral("State"), QStringLiteral("状态"))});
    m_bank->setColumns({DataGridColumn::rowNumber(), DataGridColumn::date(QStringLiteral("Date"), QStringLiteral("日期")),
                        DataGridColumn::text(QStringLiteral("Title"), QStringLiteral("摘要")).withWidth(140),
                        DataGridColumn::text(QStringLiteral("RefNo"), QStringLiteral("交易流水号")),
                        DataGridColumn::text(QStringLiteral("Counterparty"), QStringLiteral("对方户名")),
                        DataGridColumn::money(QStringLiteral("Income"), QStringLiteral("收入")).withSum(),
                        DataGridColumn::money(QStringLiteral("Payout"), QStringLiteral("支出")).withSum(),
                        DataGridColumn::money(QStringLiteral("RunBalance"), QStringLiteral("余额")),
                        DataGridColumn::text(QStringLiteral("State"), QStringLiteral("状态"))});
    m_book->setModel(m_bookModel);
    m_bank->setModel(m_bankModel);
    m_book->useLayoutOf(this, DataGrid::MainLayout);
    m_bank->useLayoutOf(this, DataGrid::DetailLayout);
    top->addWidget(split, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LbStatus"));
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    // Each loader's busy mark shows whether that loader is still reading.
    statusRow->addWidget(m_loader->busyMark());
    statusRow->addWidget(m_sheetLoader->busyMark());
    top->addLayout(statusRow);
}

int TFm_Reconcile::accountId() const
{
    // With no account in the list, the empty data converts to 0, and reload then does nothing.
    return m_account->currentData().toInt();
}

QDate TFm_Reconcile::month() const
{
    // Any day is moved to day 1 of its month. For example, day 17 becomes day 1 of the same month
    // and year.
    const QDate d = m_month->date();
    return QDate(d.year(), d.month(), 1);
}

void TFm_Reconcile::setAccount(int id)
{
    const int i = m_account->findData(id);
    if (i >= 0)
        m_account->setCurrentIndex(i);
}

void TFm_Reconcile::setMonth(const QDate &month)
{
    m_month->setDate(month);
}

void TFm_Reconcile::fillBook(const QVector<BookItem> &items)
{
    // The model is emptied first. Each appended row follows the order of the header labels set in
    // buildUi.
    m_bookModel->removeRows(0, m_bookModel->rowCount());
    for (const BookItem &b : items) {
        const bool in = b.Type == EntryType::Income;
        m_bookModel->appendRow({item(b.BalanceID, b.MatchID), item(b.MatchID, b.MatchID), item(b.BalanceDate, b.MatchID),
                                item(b.Title, b.MatchID), item(b.ClearingNo, b.MatchID), item(moneyIf(in, b.Amount), b.MatchID),
                                item(moneyIf(!in, b.Amount), b.MatchID), item(b.MatchID ? StateMatched : StateOpen, b.MatchID)});
    }
}

void TFm_Reconcile::fillBank(const QVector<StatementLine> &lines)
{
    m_bankModel->removeRows(0, m_bankModel->rowCount());
    for (const StatementLine &l : lines) {
        const bool in = l.Type == EntryType::Income;
        m_bankModel->appendRow({item(l.LineID, l.MatchID), item(l.MatchID, l.MatchID), item(l.LineDate, l.MatchID),
                                item(l.Title, l.MatchID), item(l.RefNo, l.MatchID), item(l.Counterparty, l.MatchID),
                                item(moneyIf(in, l.Amount), l.MatchID), item(moneyIf(!in, l.Amount), l.MatchID),
                                item(l.RunBalance ? QVariant::fromValue(*l.RunBalance) : QVariant(), l.MatchID),
                                item(l.MatchID ? StateMatched : StateOpen, l.MatchID)});
    }
}

void TFm_Reconcile::reload()
{
    // The account and month are copied into the reader, so a later change to the combo or the date
    // does not alter a read already asked for.
    if (accountId() <= 0)
        return;
    const int account = accountId();
    const QDate first = month();
    m_loader->load<BankReconcile::MonthView>(
        [account, first](const Database &db) { return BankReconcile::monthView(db, account, first); },
        [this](BankReconcile::MonthView v) { showMonth(v); }, [this](const QString &message) { MsgBox::error(this, message); });
}

bool TFm_Reconcile::isReading() const
{
    return m_loader->isBusy();
}

void TFm_Reconcile::showMonth(const BankReconcile::MonthView &v)
{
    fillBook(v.book);
    fillBank(v.bank);
    // Rows with no MatchID are counted as open on each side for the status line.
    int bookOpen = 0, bankOpen = 0;
    for (const BookItem &b : v.book)
        bookOpen += b.MatchID ? 0 : 1;
    for (const StatementLine &l : v.bank)
        bankOpen += l.MatchID ? 0 : 1;
    m_status->setText(QStringLiteral("日记账 %1 条（未对账 %2 条）；对账单 %3 条（未对账 %4 条）")
                          .arg(v.book.size()).arg(bookOpen).arg(v.bank.size()).arg(bankOpen));
    // The sum footers are recomputed after the models are filled again.
    m_book->refreshFooter();
    m_bank->refreshFooter();
}

QVector<qint64> TFm_Reconcile::selectedKeys(DataGrid *grid, const QString &field) const
{
    QVector<qint64> keys;
    // Reads the named field from each selected row of the grid.
    for (int row : grid->selectedRows())
        keys << grid->fieldValue(row, field).toLongLong();
    return keys;
}

void TFm_Reconcile::importStatement(QString fileName)
{
    if (fileName.isEmpty())
        fileName = QFileDialog::getOpenFileName(this, QStringLiteral("导入对账单"), QString(),
                                                QStringLiteral("对账单文件(*.xlsx *.xls *.csv *.txt)"));
    if (fileName.isEmpty())
        return;
    try {
        StatementFile file;
        {
            // The wait cursor is scoped to the file read, so it is gone before any message box
            // appears.
            WaitCursor wait;
            file = BankStatement::read(fileName);
        }
        const StatementStoreResult r = BankStatement::store(DM_Main->ADOC_NSM, accountId(), file,
                                                            QFileInfo(fileName).absoluteFilePath(), m_login.UserID,
                                                            EntryImporter::thisWorkstation());
        // Nothing added means every line was already stored, and the count of identical lines is
        // reported.
        if (r.added == 0)
            MsgBox::info(this, QStringLiteral("该对账单已导入过（%1 条相同的记录），没有新增记录。").arg(r.duplicates));
        else
            MsgBox::info(this, QStringLiteral("导入对账单 %1 条（%2 至 %3）。").arg(r.added).arg(Database::dateText(file.from),
                                                                                     Database::dateText(file.to)));
        // Moves to the statement's last month. When the month is already shown, no dateChanged is
        // emitted, which is why reload is still called below.
        if (file.to.isValid())
            setMonth(file.to);
        reload();
    } catch (const DbError &e) {
        MsgBox::warning(this, e.message());
    }
}

void TFm_Reconcile::autoMatch()
{
    try {
        // A changed day window is saved to the database before matching. An unchanged one is not
        // written.
        if (m_window->value() != BankReconcile::windowDays(DM_Main->ADOC_NSM))
            BankReconcile::setWindowDays(DM_Main->ADOC_NSM, m_window->value());
        AutoMatchResult r;
        {
            WaitCursor wait;
            // Matching ends on the last day of the shown month. For example, day 1 of a 30-day
            // month plus one month minus one day gives day 30.
            r = BankReconcile::autoMatch(*DM_Main, accountId(), QDate(), month().addMonths(1).addDays(-1), m_window->value(),
                                         m_login.UserID);
        }
        QString text = QStringLiteral("自动对账 %1 笔。").arg(r.matched);
        // Lines with more than one candidate of the same amount, and lines in closed periods, are
        // only reported, so the user can match them by hand.
        if (r.ambiguous > 0)
            text += QStringLiteral("%1 笔金额相同的记录不止一条，请手工对账。").arg(r.ambiguous);
        if (r.closed > 0)
            text += QStringLiteral("%1 笔在已结账期间，未对账。").arg(r.closed);
        MsgBox::info(this, text);
        reload();
    } catch (const DbError &e) {
        MsgBox::warning(this, e.message());
    }
}

void TFm_Reconcile::matchSelected()
{
    try {
        // Passes the selected statement line ids and book entry ids together. Any rule on how they
        // pair is left to BankReconcile::match.
        BankReconcile::match(*DM_Main, accountId(), selectedKeys(m_bank, QStringLiteral("LineID")),
                             selectedKeys(m_book, QStringLiteral("BalanceID")), m_login.UserID);
        reload();
    } catch (const DbError &e) {
        MsgBox::warning(this, e.message());
    }
}

void TFm_Reconcile::unmatchSelected()
{
    QVector<qint64> matches;
    // MatchIDs are gathered from both grids, skipping zero and any repeat. For example, a matched
    // pair selected on both sides gives a single id.
    for (const qint64 m : selectedKeys(m_book, QStringLiteral("MatchID")) + selectedKeys(m_bank, QStringLiteral("MatchID"))) {
        if (m > 0 && !matches.contains(m))
            matches << m;
    }
    if (matches.isEmpty()) {
        MsgBox::info(this, QStringLiteral("请选择已对账的记录。"));
        return;
    }
    try {
        BankReconcile::unmatch(*DM_Main, matches);
        reload();
    } catch (const DbError &e) {
        MsgBox::warning(this, e.message());
    }
}

void TFm_Reconcile::readStatement(const std::function<void(const ReportData &)> &then)
{
    // The 调节表 is computed on a reader of its own; only the last command asked is answered.
    const int account = accountId();
    const QDate first = month();
    m_sheetLoader->load<ReportData>(
        [account, first](const Database &db) { return ReconcileStatement::report(ReconcileStatement::compute(db, account, first)); },
        [then](ReportData d) { then(d); }, [this](const QString &message) { MsgBox::error(this, message); });
}

void TFm_Reconcile::showStatement()
{
    readStatement([this](const ReportData &d) { TrbPrintPreview::showReport(this, d); });
}

void TFm_Reconcile::exportStatement()
{
    readStatement([this](const ReportData &d) {
        // The six field names are paired by position with the report's column captions.
        const QStringList fields{QStringLiteral("Item1"), QStringLiteral("Date1"), QStringLiteral("Amount1"),
                                 QStringLiteral("Item2"), QStringLiteral("Date2"), QStringLiteral("Amount2")};
        QStringList captions;
        for (const ReportColumn &c : d.columns)
            captions << c.caption;
        const RowsTableSource source(fields, d.rows);
        TFm_ExportToExcel::run(this, fields, captions, d.title, source);
    });
}
