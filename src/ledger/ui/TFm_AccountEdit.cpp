/*
 * Builds the account form from an AccountRecord. Each field gets its column length from
 * AccountStore::limits(), is filled from the record and is placed in two label/input columns, with
 * the remark spanning the full width. BtnOkClick copies the fields over a copy of the record and
 * runs the store's checks, then the date and amount checks. It then calls add for AccountID 0 and
 * update otherwise. Only after a successful store is m_rec replaced and the dialog accepted.
 */
#include "TFm_AccountEdit.h"

#include "ListWindowKit.h"
#include "AmountEdit.h"
#include "DateEdit.h"
#include "DialogButtons.h"
#include "EnterMovesFocus.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_AccountEdit::TFm_AccountEdit(AccountStore &store, const AccountRecord &rec, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_rec(rec)
{
    setObjectName(QStringLiteral("Fm_AccountEdit"));
    setWindowTitle(QStringLiteral("帐户信息"));

    m_name = lineEdit(QStringLiteral("EdtAccountName"), QStringLiteral("AccountName"));
    QStringList banks;
    try {
        banks = m_store.lookup().bankNames();
    } catch (const DbError &e) {
        // no list offered; OK reports a lost connection
        ListWindow::showReadFailure(this, e.message());
    }
    m_bank = combo(QStringLiteral("CbxBankName"), QStringLiteral("BankName"), banks);
    m_account = lineEdit(QStringLiteral("EdtAccount"), QStringLiteral("Account"));
    m_card = lineEdit(QStringLiteral("EdtCardID"), QStringLiteral("CardID"));
    m_moneyType = combo(QStringLiteral("CbxMoneyType"), QStringLiteral("MoneyType"), AccountStore::moneyTypes());
    m_start = new DateEdit(this);
    m_start->setObjectName(QStringLiteral("DateStartDate"));
    m_depositType = combo(QStringLiteral("CbxDepositType"), QStringLiteral("DepositType"), AccountStore::depositTypes());
    m_money = new AmountEdit(this);
    m_money->setObjectName(QStringLiteral("EdtMoney"));
    m_money->setMaxLength(24);
    m_owner = lineEdit(QStringLiteral("EdtAccountOwner"), QStringLiteral("AccountOwner"));
    m_remark = lineEdit(QStringLiteral("EdtRemark"), QStringLiteral("Remark"));

    // On these editable combos, setCurrentText shows the stored text even when it is not one of
    // the listed items.
    m_name->setText(rec.AccountName);
    m_bank->setCurrentText(rec.BankName);
    m_account->setText(rec.Account);
    m_card->setText(rec.CardID);
    m_moneyType->setCurrentText(rec.MoneyType);
    m_start->setDate(rec.StartDate);
    m_depositType->setCurrentText(rec.DepositType);
    m_money->setValue(rec.Money);
    m_owner->setText(rec.AccountOwner);
    m_remark->setText(rec.Remark);

    auto *grid = new QGridLayout;
    const QList<QPair<QString, QWidget *>> left{{QStringLiteral("帐户名称"), m_name}, {QStringLiteral("开户银行"), m_bank},
                                               {QStringLiteral("帐号"), m_account},   {QStringLiteral("卡号"), m_card},
                                               {QStringLiteral("币种"), m_moneyType}};
    const QList<QPair<QString, QWidget *>> right{{QStringLiteral("开户日期"), m_start}, {QStringLiteral("帐户类型"), m_depositType},
                                                {QStringLiteral("初始额"), m_money},   {QStringLiteral("户主"), m_owner}};
    // The left column uses rows 0–4 and the right column rows 0–3. The remark takes row 5, below
    // the longer column, and spans grid columns 1 to 3.
    for (int i = 0; i < left.size(); ++i) {
        grid->addWidget(new QLabel(left[i].first, this), i, 0);
        grid->addWidget(left[i].second, i, 1);
    }
    for (int i = 0; i < right.size(); ++i) {
        grid->addWidget(new QLabel(right[i].first, this), i, 2);
        grid->addWidget(right[i].second, i, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), 5, 0);
    grid->addWidget(m_remark, 5, 1, 1, 3);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnMinimumWidth(3, 160);

    const DialogButtons buttons =
        DialogButtons::okCancel(this, &TFm_AccountEdit::BtnOkClick, DialogButtons::Enter::StaysInForm);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    // Installed only after every input exists, because the filter is attached only to children
    // present at this point.
    EnterMovesFocus::install(this);
    m_name->setFocus();
}

QLineEdit *TFm_AccountEdit::lineEdit(const QString &name, const QString &column)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    return AccountStore::limits().limit(e, column);
}

// Editable with NoInsert: typed text becomes currentText but is never added to the list. Index -1
// leaves the box empty until the record's text is set.
QComboBox *TFm_AccountEdit::combo(const QString &name, const QString &column, const QStringList &items)
{
    auto *c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setInsertPolicy(QComboBox::NoInsert);
    AccountStore::limits().limit(c->lineEdit(), column);
    return c;
}

// Starts from m_rec, so the key and any fields not on the form carry over. The checks run in
// order: the store's validate, the start date, whether the amount parses, then the amount's own
// problem text. An unparseable amount, for example, shows the 初始额 message and keeps the dialog
// open. An empty amount becomes a default Money through valueOr.
void TFm_AccountEdit::BtnOkClick()
{
    AccountRecord rec = m_rec;
    rec.AccountName = m_name->text();
    rec.BankName = m_bank->currentText();
    rec.Account = m_account->text();
    rec.CardID = m_card->text();
    rec.MoneyType = m_moneyType->currentText();
    rec.StartDate = m_start->date();
    rec.DepositType = m_depositType->currentText();
    rec.AccountOwner = m_owner->text();
    rec.Remark = m_remark->text();

    QString problem;
    // A DbError from validate is reported as a failed save and keeps the dialog open.
    try {
        problem = m_store.validate(rec); // reads the column lengths
    } catch (const DbError &e) {
        MsgBox::error(this, QStringLiteral("帐户保存失败：") + e.message());
        return;
    }
    if (problem.isEmpty() && !m_start->isValidOrEmpty())
        problem = QStringLiteral("开户日期不是有效的日期，请修改！");
    if (problem.isEmpty()) {
        if (!m_money->isValidOrEmpty())
            problem = QStringLiteral("初始额不是有效的金额，请修改！");
        else if (!m_money->problem().isEmpty())
            problem = m_money->problem();
        else
            rec.Money = m_money->valueOr(Money());
    }
    if (!problem.isEmpty()) {
        MsgBox::info(this, problem);
        return;
    }
    // If add or update throws, the dialog stays open with m_rec unchanged, so pressing OK again
    // starts from the same record.
    try {
        if (rec.AccountID == 0)
            m_store.add(rec);
        else
            m_store.update(rec);
    } catch (const DbError &e) {
        MsgBox::error(this, QStringLiteral("帐户保存失败：") + e.message());
        return;
    }
    // m_rec takes the stored record, which the caller reads through record().
    m_rec = rec;
    accept();
}
