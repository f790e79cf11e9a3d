/*
 * Shows the current closing date and lets the user close the books up to a chosen date or move the
 * closing date back. The constructor builds a note, a state label, a date field and three buttons,
 * then calls showState. Both action handlers check the date and ask for confirmation. Each then
 * passes a lambda to run, which calls ClosedPeriod, reports either a DbError or the success text,
 * and refreshes the state only on success. Each action passes whether the login's IsAdmin equals
 * 1.
 */
#include "TFm_PeriodClose.h"

#include "ClosedPeriod.h"
#include "DM_Main.h"
#include "DateEdit.h"
#include "DateText.h"
#include "MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFm_PeriodClose::TFm_PeriodClose(const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent), m_login(login)
{
    setObjectName(QStringLiteral("Fm_PeriodClose"));
    setWindowTitle(QStringLiteral("期末结账"));

    auto *note = new QLabel(QStringLiteral("结账后，结账日期及以前的收支、转帐、应收应付及其收付款登记和导入\n"
                                           "都不能再增加、修改或删除。反结账把结账日期移回所选日期（日期为空则全部反结账）。"),
                            this);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("LblState"));
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("EdtDate"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前结账日期："), m_state);
    form->addRow(QStringLiteral("日期："), m_date);

    auto *close = new QPushButton(QStringLiteral("结账(&C)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    auto *reopen = new QPushButton(QStringLiteral("反结账(&R)"), this);
    reopen->setObjectName(QStringLiteral("BtnReopen"));
    auto *exit = new QPushButton(QStringLiteral("关闭"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    connect(close, &QPushButton::clicked, this, &TFm_PeriodClose::BtnCloseClick);
    connect(reopen, &QPushButton::clicked, this, &TFm_PeriodClose::BtnReopenClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(reopen);
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    showState();
}

void TFm_PeriodClose::showState()
{
    QDate closing;
    try {
        // On a read error `closing` stays invalid, so after the error box the label shows "未结账".
        closing = ClosedPeriod::read(DM_Main->ADOC_NSM);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    m_state->setText(closing.isValid() ? closing.toString(ShortDateFormat) : QStringLiteral("未结账"));
    // The usual next close: the end of the last month.
    const QDate today = QDate::currentDate();
    // Takes the first day of the current month and subtracts one day, so any date in a March
    // proposes the last day of February.
    m_date->setDate(QDate(today.year(), today.month(), 1).addDays(-1));
}

void TFm_PeriodClose::BtnCloseClick()
{
    const QDate date = m_date->date();
    // Closing refuses an empty or incomplete date; only reopening accepts an empty field.
    if (!date.isValid()) {
        MsgBox::info(this, QStringLiteral("请输入结账日期！"));
        return;
    }
    if (!MsgBox::confirm(this, QStringLiteral("结账后，%1及以前的记录将不能再修改。确认结账吗?").arg(date.toString(ShortDateFormat))))
        return;
    // The admin flag is true only when IsAdmin equals 1; today's date is passed alongside the
    // chosen date.
    run([&] { ClosedPeriod::close(DM_Main->ADOC_NSM, date, m_login.IsAdmin == 1, QDate::currentDate()); },
        QStringLiteral("结账成功!"));
}

void TFm_PeriodClose::run(const std::function<void()> &change, const QString &done)
{
    try {
        // Only DbError is caught; the success message and refresh happen only when change returns
        // normally.
        change();
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    MsgBox::info(this, done);
    // Re-reads the stored closing date for the label and resets the date field to the end of last
    // month.
    showState();
}

void TFm_PeriodClose::BtnReopenClick()
{
    // isValidOrEmpty lets an empty field through, meaning reopen everything; only a partly entered
    // or invalid date is refused here.
    if (!m_date->isValidOrEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入正确的日期！"));
        return;
    }
    // An empty field gives an invalid QDate, which selects the "全部反结账" question and is passed to
    // reopen unchanged.
    const QDate date = m_date->date();
    const QString question = date.isValid()
        ? QStringLiteral("确认反结账至%1吗?").arg(date.toString(ShortDateFormat))
        : QStringLiteral("确认全部反结账吗?");
    if (!MsgBox::confirm(this, question))
        return;
    run([&] { ClosedPeriod::reopen(DM_Main->ADOC_NSM, date, m_login.IsAdmin == 1); },
        QStringLiteral("反结账成功!"));
}
