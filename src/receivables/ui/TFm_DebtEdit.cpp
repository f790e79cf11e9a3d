/*
 * Builds and runs the dialog that edits one debt record. The constructor names the dialog and
 * calls buildUi, which creates every widget from the record, fills the name, account, operator and
 * category lists from the database, then puts the record's own values back in place. While amounts
 * are typed, updateLiveBalance shows the balance of a new record. On OK, BtnOkClick checks the
 * three amounts, gather copies the widgets onto a copy of the record, and DebtStore saves it. Only
 * a successful save replaces m_rec and closes the dialog.
 */
#include "TFm_DebtEdit.h"

#include "AmountEdit.h"
#include "FieldLimits.h"
#include "CategoryTree.h"
#include "CategoryTreeCombo.h"
#include "DateEdit.h"
#include "LookupStore.h"
#include "MsgBox.h"
#include "SysConfig.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_DebtEdit::TFm_DebtEdit(const DebtBook &book, DebtStore &store, const DebtRecord &rec, const TCurrentLogin &login,
                           QWidget *parent)
    : QDialog(parent), m_book(book), m_store(store), m_rec(rec), m_login(login)
{
    // The object name depends only on the book's kind: receivables get one name and every other
    // kind gets the payables name.
    setObjectName(book.kind == DebtKind::Receivable ? QStringLiteral("Fm_AcountReceivableEdit") : QStringLiteral("Fm_PayEdit"));
    setWindowTitle(book.editorCaption);
    buildUi();
}

namespace {

// Editable combo that lists suggestions but also accepts free text. NoInsert keeps typed text out
// of the item list. A length of 0 or less leaves the line edit's limit unchanged.
QComboBox *editableCombo(QWidget *parent, const QString &name, int maxLength)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (maxLength > 0)
        c->lineEdit()->setMaxLength(maxLength);
    return c;
}

} // namespace

void TFm_DebtEdit::buildUi()
{
    const Database &db = m_store.db();
    // Field lengths come from the book's table, so the edits cannot take more text than the
    // columns hold.
    const FieldLimits limits(m_book.table);
    const auto len = [&](const QString &column) { return limits.length(column); };
    m_happen = new DateEdit(this);
    m_happen->setObjectName(QStringLiteral("DateHappen"));
    m_happen->setDate(m_rec.HappenDate);
    m_settle = new DateEdit(this);
    m_settle->setObjectName(QStringLiteral("DateSettle"));
    m_settle->setDate(m_rec.SettleDate);
    m_billNo = new QLineEdit(m_rec.BillNo, this);
    m_billNo->setObjectName(QStringLiteral("EdtBillNo"));
    limits.limit(m_billNo, QStringLiteral("BillNo"));
    m_name = editableCombo(this, QStringLiteral("CbxCustomerName"), len(m_book.counterparty));
    m_should = new AmountEdit(this);
    m_should->setObjectName(QStringLiteral("EdtShould"));
    m_should->setValue(m_rec.Should);
    m_real = new AmountEdit(this);
    m_real->setObjectName(QStringLiteral("EdtReal"));
    m_real->setValue(m_rec.Real);
    m_balance = new AmountEdit(this);
    m_balance->setObjectName(QStringLiteral("EdtBalance"));
    // A new record (id 0) starts with an empty balance, which updateLiveBalance fills. A stored
    // record shows its stored balance.
    if (m_rec.id > 0)
        m_balance->setValue(m_rec.Balance);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("CbxAccount"));
    m_owner = editableCombo(this, QStringLiteral("CbxOwner"), len(QStringLiteral("Owner")));
    m_term = editableCombo(this, QStringLiteral("CbxTerm"), len(QStringLiteral("Term")));
    m_term->addItems({QStringLiteral("长期"), QStringLiteral("短期")});
    // addItems made the first term current. Clearing the index first means an empty stored term
    // shows as empty rather than as the first item.
    m_term->setCurrentIndex(-1);
    m_term->setCurrentText(m_rec.Term);
    m_category = new CategoryTreeCombo(this);
    m_category->setObjectName(QStringLiteral("CbxBalanceType"));
    m_remark = new QLineEdit(m_rec.Remark, this);
    m_remark->setObjectName(QStringLiteral("EdtRemark"));
    limits.limit(m_remark, QStringLiteral("Remark"));

    // A DbError here shows its message and the dialog still opens, with whatever lists were filled
    // before the failure. The record's values are set after this block either way.
    try {
        const LookupStore lookup(db);
        // Receivables offer the customers; payables the suppliers followed by every counterparty.
        m_name->addItems(lookup.counterpartyNames(m_book.counterpartyKind));
        // The payables name list can therefore hold a name twice, once among the suppliers and
        // once among all counterparties.
        if (m_book.kind == DebtKind::Payable)
            m_name->addItems(lookup.counterpartyNames());
        for (const LookupItem &a : lookup.accounts(LookupStore::Accounts::All))
            m_account->addItem(a.name, a.id);
        // With this setting the operator is fixed to the logged-in user. A new record takes that
        // name as its owner, and gather saves it from the combo's text.
        if (SysConfig(db).operatorIsLoginUser()) {
            m_owner->addItem(m_login.UserName);
            m_owner->setEnabled(false);
            if (m_rec.id == 0)
                m_rec.Owner = m_login.UserName;
        } else {
            m_owner->addItems(lookup.operatorNames());
        }
        CategoryTree tree(db);
        tree.reload();
        m_category->fillOfType(tree, m_book.entryType);
        // The record's category is not among those of the book's entry type, so it is added as an
        // extra item so it is not lost. It gets an empty name if the tree no longer holds it.
        if (m_rec.BalanceTypeID > 0 && !m_category->selectId(m_rec.BalanceTypeID)) {
            const auto cat = tree.find(m_rec.BalanceTypeID);
            m_category->addExtra(m_rec.BalanceTypeID, cat ? cat->BalanceTypeName : QString());
            m_category->selectId(m_rec.BalanceTypeID);
        }
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Index -1 and then the text makes the stored name show even when it is not in the list, or
    // when the lists failed to load.
    m_name->setCurrentIndex(-1);
    m_name->setCurrentText(m_rec.Counterparty);
    // findData gives -1 for an account not in the list, which leaves no account chosen; gather
    // then stores 0.
    m_account->setCurrentIndex(m_account->findData(m_rec.AccountID));
    m_owner->setCurrentIndex(-1);
    m_owner->setCurrentText(m_rec.Owner);

    auto *grid = new QGridLayout;
    // Each call places a caption in column 2c and its widget in 2c+1, so every grid row holds two
    // caption and widget pairs.
    auto row = [&](int r, int c, const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, this), r, c * 2);
        grid->addWidget(w, r, c * 2 + 1);
    };
    row(0, 0, QStringLiteral("发生日期"), m_happen);
    row(0, 1, m_book.settleDateCaption, m_settle);
    row(1, 0, QStringLiteral("单号"), m_billNo);
    row(1, 1, QStringLiteral("单位名称"), m_name);
    row(2, 0, m_book.shouldCaption + QStringLiteral("金额"), m_should);
    row(2, 1, m_book.realCaption + QStringLiteral("金额"), m_real);
    row(3, 0, QStringLiteral("余额"), m_balance);
    row(3, 1, m_book.accountCaption, m_account);
    row(4, 0, QStringLiteral("经办人员"), m_owner);
    row(4, 1, QStringLiteral("期限"), m_term);
    row(5, 0, QStringLiteral("收支科目"), m_category);
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), 6, 0);
    // The remark spans the three columns 1 to 3, the full width beside its caption.
    grid->addWidget(m_remark, 6, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TFm_DebtEdit::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The balance is recomputed when editing of either amount ends, not on every keystroke.
    connect(m_should, &QLineEdit::editingFinished, this, &TFm_DebtEdit::updateLiveBalance);
    connect(m_real, &QLineEdit::editingFinished, this, &TFm_DebtEdit::updateLiveBalance);
}

void TFm_DebtEdit::updateLiveBalance()
{
    // Only a new row shows its balance while typing; a stored one shows it after the save.
    if (m_rec.id > 0 || m_should->isEmpty() || m_real->isEmpty())
        return;
    // Example: should 100.00 and real 30.00 give a balance of 70.00. A stored record keeps its
    // balance, and either amount left empty leaves the balance untouched.
    m_balance->setValue(m_should->valueOr() - m_real->valueOr());
}

DebtRecord TFm_DebtEdit::gather() const
{
    // Starting from m_rec keeps the fields with no widget here, such as the id, UserNum and audit
    // state, as they were loaded.
    DebtRecord r = m_rec;
    r.HappenDate = m_happen->date();
    r.SettleDate = m_settle->date();
    r.BillNo = m_billNo->text();
    r.Counterparty = m_name->currentText();
    // Should and Real take value(), so an empty edit can stay empty, while Balance takes valueOr()
    // and so always gets an amount.
    r.Should = m_should->value();
    r.Real = m_real->value();
    r.Balance = m_balance->valueOr();
    // With no account chosen (index -1) the account id is 0.
    r.AccountID = m_account->currentIndex() >= 0 ? m_account->currentData().toInt() : 0;
    r.Owner = m_owner->currentText();
    r.Term = m_term->currentText();
    r.BalanceTypeID = m_category->currentId();
    r.Remark = m_remark->text();
    return r;
}

void TFm_DebtEdit::BtnOkClick()
{
    // A typed text that is no amount is refused as such (never stored as nothing or 0).
    for (const auto &[edit, caption] : {std::pair{m_should, m_book.shouldCaption + QStringLiteral("金额")},
                                        std::pair{m_real, m_book.realCaption + QStringLiteral("金额")},
                                        std::pair{m_balance, QStringLiteral("余额")}}) {
        // An empty edit passes this check. The edits are checked in the order should, real,
        // balance, and the first bad one gets the message and the focus.
        if (!edit->isValidOrEmpty()) {
            MsgBox::info(this, caption + QStringLiteral("不是正确的金额，请修改！"));
            edit->setFocus();
            return;
        }
    }
    DebtRecord r = gather();
    try {
        // Save works on the copy r. The dialog's record stays as it was unless the save succeeds.
        m_store.save(r, m_login);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // record() now returns what was saved; the list reads its id after accept so a new row stays
    // in view.
    m_rec = r;
    accept();
}
