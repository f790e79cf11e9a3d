/*
 * Builds a journal search dialog with a date range, category, operator, account, title and
 * custom-field text, and an amount range. The constructor fills the three lists from the data
 * module's connection. BtnOkClick checks the dates and amounts, gathers every input into a
 * BalanceSearchInput kept in m_input, and has BalanceSearchCondition::build turn it into
 * m_condition before it accepts. A caller reads condition() and input() only after exec() returns
 * accepted; a rejected dialog leaves both as they were constructed.
 */
#include "TFm_BalanceSearch.h"

#include "AmountEdit.h"
#include "CategoryTree.h"
#include "DateEdit.h"
#include "DM_Main.h"
#include "JournalStore.h"
#include "LookupStore.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Adds the entries that LookupStore::withBlank returns for items. Each shows its name and stores
// its id as item data, which BtnOkClick reads back through currentData().
void fill(QComboBox *box, const QVector<LookupItem> &items)
{
    for (const LookupItem &it : LookupStore::withBlank(items))
        box->addItem(it.name, it.id);
}

// Every category of both types, flat, in key order.
QVector<LookupItem> allCategories(const Database &db)
{
    // A local tree, reloaded here, gives the category list of both income and expense. Sorting by
    // id replaces the tree's order: ids 7, 3 and 12 from all() come out as 3, 7 and 12.
    CategoryTree tree(db);
    tree.reload();
    QVector<LookupItem> out;
    for (const CategoryRecord &r : tree.all())
        out.append({r.BalanceTypeID, r.BalanceTypeName});
    std::sort(out.begin(), out.end(), [](const LookupItem &a, const LookupItem &b) { return a.id < b.id; });
    return out;
}
} // namespace

TFm_BalanceSearch::TFm_BalanceSearch(const TCurrentLogin &, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_BalanceSearch"));
    setWindowTitle(QStringLiteral("收支查询"));
    m_from = new DateEdit(this);
    m_from->setObjectName(QStringLiteral("EdDateFrom"));
    m_to = new DateEdit(this);
    m_to->setObjectName(QStringLiteral("EdDateTo"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("CbBalanceType"));
    m_owner = new QComboBox(this);
    m_owner->setObjectName(QStringLiteral("CbOwner"));
    m_owner->setEditable(true);
    // The owner box is editable, so a name that is not in the operator list can still be searched.
    // Its length cap is the journal's Owner column length.
    m_owner->lineEdit()->setMaxLength(JournalStore::maxLength(QStringLiteral("Owner")));
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("CbAccount"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("EdTitle"));
    m_title->setMaxLength(JournalStore::maxLength(QStringLiteral("Title")));
    m_custom = new QLineEdit(this);
    m_custom->setObjectName(QStringLiteral("EdCustomField"));
    m_custom->setMaxLength(JournalStore::maxLength(QStringLiteral("CustomField")));
    m_moreThan = new AmountEdit(this);
    m_moreThan->setObjectName(QStringLiteral("EdMoneyFrom"));
    m_moreThan->setMaxLength(BalanceSearchCondition::AmountMaxLength);
    m_moreThan->setText(QStringLiteral("0"));
    m_lessThan = new AmountEdit(this);
    m_lessThan->setObjectName(QStringLiteral("EdMoneyTo"));
    m_lessThan->setMaxLength(BalanceSearchCondition::AmountMaxLength);
    m_lessThan->setText(QStringLiteral("0"));

    // The lookups run in order: categories, then operators, then accounts. A DbError stops the
    // later ones, so boxes filled before the failure keep their items and the rest stay empty.
    try {
        const LookupStore lookup(DM_Main->ADOC_NSM);
        fill(m_category, allCategories(DM_Main->ADOC_NSM));
        fill(m_owner, lookup.operators());
        fill(m_account, lookup.accounts(LookupStore::Accounts::Open));
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Shows the first entry of the editable owner box, so its text starts as that item and not as
    // text typed earlier.
    m_owner->setCurrentIndex(0);

    auto *form = new QFormLayout;
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(m_to);
    form->addRow(QStringLiteral("入帐时间从"), dates);
    form->addRow(QStringLiteral("收支分类"), m_category);
    form->addRow(QStringLiteral("经办人员"), m_owner);
    form->addRow(QStringLiteral("帐户"), m_account);
    form->addRow(QStringLiteral("说明"), m_title);
    form->addRow(QStringLiteral("自定义字段"), m_custom);
    auto *amounts = new QHBoxLayout;
    amounts->addWidget(m_moreThan);
    amounts->addWidget(new QLabel(QStringLiteral("小于"), this));
    amounts->addWidget(m_lessThan);
    form->addRow(QStringLiteral("金额大于"), amounts);

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TFm_BalanceSearch::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(buttons);
}

void TFm_BalanceSearch::BtnOkClick()
{
    BalanceSearchInput in;
    // Either date may be left empty. A date that is malformed but not empty stops here, before the
    // amounts are parsed.
    if (!m_from->isValidOrEmpty() || !m_to->isValidOrEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入正确的日期!"));
        return;
    }
    // parseAmount yields an empty result when the text does not parse. Both bounds start as "0",
    // so an untouched form passes only if "0" parses.
    const auto more = BalanceSearchCondition::parseAmount(m_moreThan->text());
    const auto less = BalanceSearchCondition::parseAmount(m_lessThan->text());
    if (!more || !less) {
        MsgBox::info(this, QStringLiteral("请输入正确的金额!"));
        return;
    }
    in.from = m_from->date();
    in.to = m_to->date();
    // The blank item carries no usable id and toInt() gives 0. max(0, …) also turns any negative
    // id into 0, so the input never holds a negative category or account id.
    in.balanceTypeId = std::max(0, m_category->currentData().toInt());
    in.accountId = std::max(0, m_account->currentData().toInt());
    // currentText() rather than item data, so a name typed into the editable box is searched as
    // written.
    in.owner = m_owner->currentText();
    in.title = m_title->text();
    in.custom = m_custom->text();
    in.moreThan = *more;
    in.lessThan = *less;
    // The raw input is kept beside the condition, so a caller can show or reuse what the user
    // chose.
    m_input = in;
    m_condition = BalanceSearchCondition::build(DM_Main->ADOC_NSM, in);
    accept();
}
