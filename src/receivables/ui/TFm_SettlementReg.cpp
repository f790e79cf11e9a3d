/*
 * Builds and runs the settlement dialog: the constructor fills the widgets from the given record
 * and the lookup tables, and BtnOkClick copies them back into a SettlementRecord and stores it
 * through DebtStore. The DebtBook supplies the captions, the table whose column lengths limit the
 * inputs, and the entry type of the categories offered. record() returns the record as passed in
 * until a save succeeds, and the stored values after that.
 */
#include "TFm_SettlementReg.h"

#include "FieldLimits.h"

#include "AmountEdit.h"
#include "CategoryTree.h"
#include "CategoryTreeCombo.h"
#include "DateEdit.h"
#include "LookupStore.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_SettlementReg::TFm_SettlementReg(const DebtBook &book, DebtStore &store, const SettlementRecord &rec,
                                     const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent), m_book(book), m_store(store), m_rec(rec), m_login(login)
{
    // The object name depends only on whether the book is the receivable one; any other kind gets
    // the payment name.
    setObjectName(book.kind == DebtKind::Receivable ? QStringLiteral("Fm_ReceiveReg") : QStringLiteral("Fm_PayReg"));
    setWindowTitle(book.regCaption);
    const Database &db = store.db();

    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("DateReg"));
    m_date->setDate(rec.RegDate);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("CbxAccount"));
    m_amount = new AmountEdit(this);
    m_amount->setObjectName(QStringLiteral("EdtMoney"));
    m_amount->setValue(rec.Amount);
    m_person = new QLineEdit(rec.Person, this);
    m_person->setObjectName(QStringLiteral("EdtPerson"));
    m_remark = new QLineEdit(rec.Remark, this);
    m_remark->setObjectName(QStringLiteral("EdtRemark"));
    // The person input is limited by the book's own person column and the remark by the Remark
    // column, both of the book's settlement table.
    const FieldLimits limits(book.regTable);
    limits.limit(m_person, book.regPerson);
    limits.limit(m_remark, QStringLiteral("Remark"));
    m_category = new CategoryTreeCombo(this);
    m_category->setObjectName(QStringLiteral("CbxBalanceType"));
    try {
        for (const LookupItem &a : LookupStore(db).accounts(LookupStore::Accounts::All))
            m_account->addItem(a.name, a.id);
        CategoryTree tree(db);
        tree.reload();
        m_category->fillOfType(tree, book.entryType);
        // A stored category outside the offered entry type could not be selected, so it is added
        // as an extra entry, named from the tree or left blank when the tree no longer has it, and
        // then selected.
        if (rec.BalanceTypeID > 0 && !m_category->selectId(rec.BalanceTypeID)) {
            const auto cat = tree.find(rec.BalanceTypeID);
            m_category->addExtra(rec.BalanceTypeID, cat ? cat->BalanceTypeName : QString());
            m_category->selectId(rec.BalanceTypeID);
        }
    } catch (const DbError &e) {
        // A lookup failure is reported, but the dialog still opens with whatever was filled before
        // the error.
        MsgBox::error(this, e.message());
    }
    // This runs outside the try, so it also runs after a failure; an account that is not listed
    // gives index -1, which BtnOkClick stores as AccountID 0.
    m_account->setCurrentIndex(m_account->findData(rec.AccountID));

    auto *form = new QFormLayout;
    form->addRow(book.regDateCaption, m_date);
    form->addRow(book.accountCaption, m_account);
    form->addRow(book.regAmountCaption, m_amount);
    form->addRow(book.regPersonCaption, m_person);
    form->addRow(QStringLiteral("备注"), m_remark);
    form->addRow(QStringLiteral("收支科目"), m_category);
    auto *ok = new QPushButton(QStringLiteral("确定(O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFm_SettlementReg::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_SettlementReg::BtnOkClick()
{
    // An empty amount passes this check; only text that is not an amount is refused.
    if (!m_amount->isValidOrEmpty()) {
        MsgBox::info(this, m_book.regAmountCaption + QStringLiteral("不是正确的金额，请修改！"));
        m_amount->setFocus();
        return;
    }
    // Working on a copy leaves m_rec untouched when the save throws, and the dialog stays open.
    SettlementRecord r = m_rec;
    r.RegDate = m_date->date();
    r.AccountID = m_account->currentIndex() >= 0 ? m_account->currentData().toInt() : 0;
    r.Amount = m_amount->value();
    r.Person = m_person->text();
    r.Remark = m_remark->text();
    r.BalanceTypeID = m_category->currentId();
    try {
        m_store.saveSettlement(r, m_login);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // Only after a successful save does record() return the new values.
    m_rec = r;
    accept();
}
