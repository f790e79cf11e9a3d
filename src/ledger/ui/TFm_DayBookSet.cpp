/*
 * Collects the options for printing one account's day book (account, period, total rows, optional
 * columns and paper), plans the book on a background reader and then opens the print preview.
 * accept() starts the read with a copy of options() and keeps the dialog open. Only when a plan
 * arrives does the dialog close and the preview open under the parent widget. While a read runs,
 * Cancel stops the read instead of closing; run() shows the dialog modally.
 */
#include "TFm_DayBookSet.h"

#include "BackgroundReader.h"
#include "DM_Main.h"
#include "DateEdit.h"
#include "DayBook.h"
#include "JournalQuery.h"
#include "ListLoader.h"
#include "LookupStore.h"
#include "MsgBox.h"
#include "TrbPrintPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {
// What the reader hands over: the book's plan, or why there is none, and the company for its header.
struct ReadBook {
    // Stays empty when the plan is refused, and refusal then holds the message to show.
    std::shared_ptr<const DayBookPlan> book;
    QString refusal;
    QString company;
};
} // namespace

TFm_DayBookSet::TFm_DayBookSet(int accountId, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_DayBookSet"));
    setWindowTitle(QStringLiteral("打印日记账"));
    // The loader is given only the connection string of the data module's connection, not the
    // connection itself.
    m_loader = new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("CbxAccount"));
    try {
        for (const LookupItem &a : LookupStore(DM_Main->ADOC_NSM).accounts(LookupStore::Accounts::Open))
            m_account->addItem(a.name, a.id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // The given account is preselected only if it is among the open accounts. Otherwise the first
    // account stays current, or none when the list is empty.
    if (const int i = m_account->findData(accountId); i >= 0)
        m_account->setCurrentIndex(i);
    form->addRow(QStringLiteral("帐户："), m_account);

    // The default period comes from DayBooks::defaultPeriod for today, as a pair of first and last
    // date.
    const auto month = DayBooks::defaultPeriod(JournalQuery::today());
    m_from = new DateEdit(this);
    m_from->setObjectName(QStringLiteral("EdtFrom"));
    m_from->setDate(month.first);
    m_to = new DateEdit(this);
    m_to->setObjectName(QStringLiteral("EdtTo"));
    m_to->setDate(month.second);
    form->addRow(QStringLiteral("起始日期："), m_from);
    form->addRow(QStringLiteral("截止日期："), m_to);

    m_day = new QCheckBox(QStringLiteral("本日合计"), this);
    m_day->setObjectName(QStringLiteral("ChkDayTotals"));
    m_month = new QCheckBox(QStringLiteral("本月合计"), this);
    m_month->setObjectName(QStringLiteral("ChkMonthTotals"));
    m_year = new QCheckBox(QStringLiteral("本年累计"), this);
    m_year->setObjectName(QStringLiteral("ChkYearTotals"));
    for (QCheckBox *c : {m_day, m_month, m_year})
        c->setChecked(true);
    auto *totals = new QHBoxLayout;
    totals->addWidget(m_day);
    totals->addWidget(m_month);
    totals->addWidget(m_year);
    form->addRow(QStringLiteral("合计行："), totals);

    // The ruled book's columns and footer, all printed unless switched off.
    m_settlement = new QCheckBox(QStringLiteral("结算方式和结算号"), this);
    m_settlement->setObjectName(QStringLiteral("ChkSettlement"));
    m_check = new QCheckBox(QStringLiteral("核对栏"), this);
    m_check->setObjectName(QStringLiteral("ChkCheck"));
    m_footer = new QCheckBox(QStringLiteral("打印日期和签字栏"), this);
    m_footer->setObjectName(QStringLiteral("ChkFooter"));
    auto *extras = new QVBoxLayout;
    for (QCheckBox *c : {m_settlement, m_check, m_footer}) {
        c->setChecked(true);
        extras->addWidget(c);
    }
    form->addRow(QStringLiteral("打印内容："), extras);

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("CbxPaper"));
    // The orientation is stored as an int, and options() casts it back.
    m_paper->addItem(QStringLiteral("A4 纵向"), int(QPageLayout::Portrait));
    m_paper->addItem(QStringLiteral("A4 横向"), int(QPageLayout::Landscape));
    form->addRow(QStringLiteral("纸张："), m_paper);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // These connect to this class's accept and reject, so OK starts a read and Cancel can stop
    // one.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFm_DayBookSet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFm_DayBookSet::reject);
    layout->addWidget(m_loader->busyMark());
    layout->addWidget(buttons);
}

DayBookOptions TFm_DayBookSet::options() const
{
    DayBookOptions o;
    o.accountId = m_account->currentData().toInt();
    o.from = m_from->date();
    o.to = m_to->date();
    o.dayTotals = m_day->isChecked();
    o.monthTotals = m_month->isChecked();
    o.yearTotals = m_year->isChecked();
    o.settlementColumns = m_settlement->isChecked();
    o.checkColumn = m_check->isChecked();
    o.footer = m_footer->isChecked();
    o.orientation = QPageLayout::Orientation(m_paper->currentData().toInt());
    return o;
}

void TFm_DayBookSet::accept()
{
    // The index is -1 when the account lookup failed or found no open accounts.
    if (m_account->currentIndex() < 0) {
        MsgBox::info(this, QStringLiteral("请选择帐户！"));
        return;
    }
    if (!m_from->date().isValid() || !m_to->date().isValid()) {
        MsgBox::info(this, QStringLiteral("请输入起止日期！"));
        return;
    }
    const DayBookOptions o = options();
    m_loader->load<ReadBook>(
        [o](const Database &db) {
            ReadBook r;
            r.book = DayBooks::plan(db, o, &r.refusal);
            if (r.book)
                r.company = LookupStore(db).companyName();
            return r;
        },
        [this](ReadBook r) {
            // A refusal is shown and the dialog stays open, so the options can be changed and
            // tried again.
            if (!r.book) {
                MsgBox::info(this, r.refusal);
                return;
            }
            // The preview reads each page's lines as it shows the page.
            const ReportData report = DayBooks::pagedReport(r.book, DM_Main->ADOC_NSM, r.company);
            // The report's pages are read later from the data module's connection. The dialog
            // closes before the preview opens under parentWidget(), because the dialog itself ends
            // when run() returns.
            QDialog::accept();
            TrbPrintPreview::showReport(parentWidget(), report);
        },
        [this](const QString &message) { MsgBox::error(this, message); });
}

void TFm_DayBookSet::reject()
{
    // The first Cancel during a read only stops the read; a second Cancel, when nothing is
    // running, closes the dialog.
    if (m_loader->isBusy()) {
        m_loader->cancel(); // the user no longer waits for this book
        return;
    }
    QDialog::reject();
}

bool TFm_DayBookSet::isReading() const
{
    return m_loader->isBusy();
}

void TFm_DayBookSet::run(QWidget *parent, int accountId)
{
    // The dialog lives on the stack for one modal run, and its result is not used.
    TFm_DayBookSet dlg(accountId, parent);
    execModal(&dlg);
}
