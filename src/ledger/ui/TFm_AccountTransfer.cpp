/*
 * A dialog that fills a transfer record from two account combos, a date, an amount, an operator
 * and a remark, and stores it through TransferStore when OK is pressed. Both constructors set
 * m_rec before buildUi, so every widget starts from the record: a new transfer from today's date,
 * an edited one from its stored values. BtnOkClick works on a copy of m_rec and checks the amount
 * first, then the store's rules. It creates the record when TransferID is 0 and updates it
 * otherwise. Only after a successful store is m_rec replaced and the dialog accepted, so record()
 * then returns what was written.
 */
#include "TFm_AccountTransfer.h"

#include "ListWindowKit.h"
#include "AmountEdit.h"
#include "DM_Main.h"
#include "DateEdit.h"
#include "DialogButtons.h"
#include "EnterMovesFocus.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_AccountTransfer::TFm_AccountTransfer(QWidget *parent)
    : QDialog(parent)
    , m_store(*DM_Main)
{
    setObjectName(QStringLiteral("Fm_AccountTransfer"));
    setWindowTitle(QStringLiteral("帐户转帐"));
    // A new transfer starts on today's date; buildUi later copies it into the date edit.
    m_rec.TransferDate = QDate::currentDate();
    buildUi();
}

TFm_AccountTransfer::TFm_AccountTransfer(const TransferRecord &rec, QWidget *parent)
    : QDialog(parent)
    , m_store(*DM_Main)
    , m_rec(rec)
{
    setObjectName(QStringLiteral("Fm_TransferEdit"));
    setWindowTitle(QStringLiteral("转帐明细"));
    buildUi();
}

// Lists every account, not only open ones, with the account id as item data for findData and
// currentData. A failed read is shown and leaves the combo empty. Index -1 means no account is
// preselected.
QComboBox *TFm_AccountTransfer::accountCombo(const QString &name)
{
    auto *c = new QComboBox(this);
    c->setObjectName(name);
    try {
        for (const LookupItem &acc : m_store.lookup().accounts(LookupStore::Accounts::All))
            c->addItem(acc.name, acc.id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    c->setCurrentIndex(-1);
    return c;
}

void TFm_AccountTransfer::buildUi()
{
    m_source = accountCombo(QStringLiteral("CbxSourceAccount"));
    m_dest = accountCombo(QStringLiteral("CbxDestAccount"));
    // findData gives -1 when the record's account id is not among the items, which leaves that
    // combo blank.
    m_source->setCurrentIndex(m_source->findData(m_rec.SourceAccount));
    m_dest->setCurrentIndex(m_dest->findData(m_rec.DestAccount));
    m_man = new QComboBox(this);
    m_man->setObjectName(QStringLiteral("CbxTransferMan"));
    // Editable with NoInsert: a name not in the list can be typed and is kept as text, but it is
    // never added to the list.
    m_man->setEditable(true);
    m_man->setInsertPolicy(QComboBox::NoInsert);
    TransferStore::limits().limit(m_man->lineEdit(), QStringLiteral("TransferMan"));
    try {
        m_man->addItems(m_store.lookup().operatorNames(LookupStore::Operators::Valid));
    } catch (const DbError &e) {
        ListWindow::showReadFailure(this, e.message());
    }
    // Clearing the index first and then setting the text shows the record's operator even when
    // that name is not in the list.
    m_man->setCurrentIndex(-1);
    m_man->setCurrentText(m_rec.TransferMan);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("DateTransferDate"));
    m_date->setDate(m_rec.TransferDate);
    m_money = new AmountEdit(this);
    m_money->setObjectName(QStringLiteral("EdtMoney"));
    m_money->setMaxLength(24);
    m_money->setValue(m_rec.Money);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("EdtRemark"));
    TransferStore::limits().limit(m_remark, QStringLiteral("Remark"));
    m_remark->setText(m_rec.Remark);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("源帐户"), m_source);
    form->addRow(QStringLiteral("目标帐户"), m_dest);
    form->addRow(QStringLiteral("转帐日期"), m_date);
    form->addRow(QStringLiteral("转帐金额"), m_money);
    form->addRow(QStringLiteral("经办人"), m_man);
    form->addRow(QStringLiteral("摘要"), m_remark);
    m_source->setMinimumWidth(240);

    const DialogButtons buttons =
        DialogButtons::okCancel(this, &TFm_AccountTransfer::BtnOkClick, DialogButtons::Enter::StaysInForm);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    EnterMovesFocus::install(this);
}

void TFm_AccountTransfer::BtnOkClick()
{
    TransferRecord rec = m_rec;
    // An unselected combo gives 0 rather than whatever data item -1 would return.
    rec.SourceAccount = m_source->currentIndex() >= 0 ? m_source->currentData().toInt() : 0;
    rec.DestAccount = m_dest->currentIndex() >= 0 ? m_dest->currentData().toInt() : 0;
    rec.TransferDate = m_date->date();
    rec.Money = m_money->value();
    rec.TransferMan = m_man->currentText();
    rec.Remark = m_remark->text();
    // The amount edit's own complaint about its text comes first. Store validation runs only when
    // that is empty. A database error during validation ends the click with the dialog still open.
    QString problem = m_money->problem();
    try {
        if (problem.isEmpty())
            problem = m_store.validate(rec); // reads the column lengths
    } catch (const DbError &e) {
        MsgBox::error(this, QStringLiteral("转帐保存失败：") + e.message());
        return;
    }
    // validate reports a missing date with this message. If the date edit is not empty, its text
    // simply is not a valid date, so the user is told that instead.
    if (problem == QStringLiteral("请输入转帐日期") && !m_date->isEmpty())
        problem = QStringLiteral("转帐日期不是有效的日期，请修改！");
    if (!problem.isEmpty()) {
        MsgBox::info(this, problem);
        return;
    }
    try {
        // TransferID 0 marks a record that has not been stored yet.
        if (rec.TransferID == 0)
            m_store.create(rec);
        else
            m_store.update(rec);
    } catch (const DbError &e) {
        MsgBox::error(this, QStringLiteral("转帐保存失败：") + e.message());
        return;
    }
    // m_rec changes only after the store succeeds, so a refused or failed save leaves record() as
    // it was.
    m_rec = rec;
    accept();
}
