/*
 * Edits one journal entry, either new (OpenNew) or stored (OpenExisting). Both fill m_entry and
 * call FormShow, which refills the lookup lists, the categories of the entry's type, the operator
 * list and the custom-field definition, and then has showEntry copy m_entry into the widgets. OK
 * and "保存并添加" both go through store. store validates and reads the widgets into a copy of m_entry
 * with readInputs, writes it through JournalStore, and only on success replaces m_entry and counts
 * the save. The custom panel swaps the summary line for a second summary box; the two boxes are
 * kept in step.
 */
#include "TFm_BalanceEdit.h"

#include "ListWindowKit.h"
#include "AmountEdit.h"
#include "CategoryTreeCombo.h"
#include "DM_Main.h"
#include "DateEdit.h"
#include "JournalQuery.h"
#include "LookupStore.h"
#include "MsgBox.h"
#include "TMvDBComboBox.h"
#include "TMvRecordField.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The button caption doubles as the panel state: kCustomDown means collapsed and kCustomUp means
// expanded. BtnCustomFieldClick and FormShow both compare the text against these two values.
const QString kCustomDown = QStringLiteral("自定义字段↓");
const QString kCustomUp = QStringLiteral("自定义字段↑");

// Refills the box from the list with a blank item added by withBlank; ids below zero are stored as
// 0, which readers also treat as no key.
void fillLookup(QComboBox *box, const QVector<LookupItem> &items)
{
    box->clear();
    for (const LookupItem &it : LookupStore::withBlank(items))
        box->addItem(it.name, std::max(0, it.id));
}

// Selects the key; a key the list does not offer (a closed account, say) is added so that storing
// the entry keeps it.
void selectKey(QComboBox *box, int id, LookupStore::List list)
{
    // Any id of zero or below means no key, and index 0 is selected.
    if (id <= 0) {
        box->setCurrentIndex(0);
        return;
    }
    int i = box->findData(id);
    // The id is not offered, so its name is looked up. If the read fails or finds no name, the
    // number itself is shown; for example, a missing id 17 appears as "17".
    if (i < 0) {
        std::optional<QString> name;
        try {
            name = LookupStore(DM_Main->ADOC_NSM).nameOf(list, id);
        } catch (const DbError &e) {
            ListWindow::showReadFailure(box->window(), e.message());
        }
        box->addItem(name && !name->isEmpty() ? *name : QString::number(id), id);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// Creates a line edit with an object name and a length cap taken from the field's maximum length.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}
} // namespace

// m_categories reads from the main connection; FormShow reloads it each time the form is shown.
TFm_BalanceEdit::TFm_BalanceEdit(const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent), m_login(login), m_categories(DM_Main->ADOC_NSM)
{
    setObjectName(QStringLiteral("Fm_BalanceEdit"));
    setWindowTitle(QStringLiteral("收支编辑"));
    buildUi();
}

void TFm_BalanceEdit::buildUi()
{
    using JournalStore::maxLength;
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("EdBalanceDate"));
    m_money = new AmountEdit(this);
    m_money->setObjectName(QStringLiteral("EdMoney"));
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("CbAccount"));
    m_category = new CategoryTreeCombo(this);
    m_category->setObjectName(QStringLiteral("CbBalanceType"));
    m_owner = new QComboBox(this);
    m_owner->setObjectName(QStringLiteral("CbOwner"));
    m_owner->setEditable(true);
    m_owner->lineEdit()->setMaxLength(maxLength(QStringLiteral("Owner")));
    m_clearingType = new QComboBox(this);
    m_clearingType->setObjectName(QStringLiteral("CbClearingType"));
    m_clearingNo = lineEdit(this, "EdClearingNo", maxLength(QStringLiteral("ClearingNo")));
    // The voucher word is held in a record field that the combo edits: showEntry loads it, and
    // readInputs reads its value after updateRecord.
    m_voucherWordField = new TMvRecordField(QStringLiteral("凭证字"), maxLength(QStringLiteral("VoucherWord")), this);
    m_voucherWord = new TMvDBComboBox(this);
    m_voucherWord->setObjectName(QStringLiteral("CbVoucherWord"));
    m_voucherWord->setDropDownCount(8);
    m_voucherWord->setListBoxAutoWidth(false);
    m_voucherWord->setItemSource(&JournalStore::voucherWords);
    m_voucherWord->setField(m_voucherWordField);
    m_voucherNo = lineEdit(this, "EdVoucherNo", maxLength(QStringLiteral("VoucherNo")));
    m_project = new QComboBox(this);
    m_project->setObjectName(QStringLiteral("CbProject"));
    m_title = lineEdit(this, "EdTitle", maxLength(QStringLiteral("Title")));

    auto *grid = new QGridLayout;
    // Each caption takes an even grid column and its widget the next one, so widgets of col 1 land
    // in grid column 3; the summary at row 5 spans columns 1 to 3.
    auto add = [&](int row, int col, const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, this), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    add(0, 0, QStringLiteral("发生日期"), m_date);
    add(0, 1, QStringLiteral("金额"), m_money);
    add(1, 0, QStringLiteral("所属帐户"), m_account);
    add(1, 1, QStringLiteral("收支分类"), m_category);
    add(2, 0, QStringLiteral("经办人员"), m_owner);
    add(2, 1, QStringLiteral("所属项目"), m_project);
    add(3, 0, QStringLiteral("结算方式"), m_clearingType);
    add(3, 1, QStringLiteral("结算号"), m_clearingNo);
    add(4, 0, QStringLiteral("凭证字"), m_voucherWord);
    add(4, 1, QStringLiteral("凭证号"), m_voucherNo);
    m_titleLabel = new QLabel(QStringLiteral("摘要"), this);
    grid->addWidget(m_titleLabel, 5, 0);
    grid->addWidget(m_title, 5, 1, 1, 3);
    // Tab goes through the form row by row (所属项目 right after 经办人员), not in creation order.
    QWidget *const tabOrder[] = {m_date, m_money, m_account, m_category, m_owner, m_project, m_clearingType,
                                 m_clearingNo, m_voucherWord, m_voucherNo, m_title};
    // Each call links one widget to the next, chaining the whole array in order.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The custom panel: one line per visible custom field, and its own summary box.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PnlCustomField"));
    auto *pl = new QGridLayout(m_panel);
    pl->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        m_customLabel[i] = new QLabel(m_panel);
        // An empty name is given here and replaced on the next line by the numbered name.
        m_customEdit[i] = lineEdit(m_panel, "", maxLength(QStringLiteral("CustomField")));
        m_customEdit[i]->setObjectName(QStringLiteral("EdCustomField%1").arg(i + 1));
        pl->addWidget(m_customLabel[i], i, 0);
        pl->addWidget(m_customEdit[i], i, 1);
    }
    m_title2 = lineEdit(m_panel, "EdTitle2", maxLength(QStringLiteral("Title")));
    pl->addWidget(new QLabel(QStringLiteral("摘要"), m_panel), 5, 0);
    pl->addWidget(m_title2, 5, 1);
    m_panel->hide();
    // textEdited fires only on user edits, not on setText, so these two links do not trigger each
    // other; text typed in either box appears in the other.
    connect(m_title, &QLineEdit::textEdited, m_title2, &QLineEdit::setText);
    connect(m_title2, &QLineEdit::textEdited, m_title, &QLineEdit::setText);

    m_customButton = new QPushButton(kCustomDown, this);
    m_customButton->setObjectName(QStringLiteral("BtnCustomField"));
    connect(m_customButton, &QPushButton::clicked, this, &TFm_BalanceEdit::BtnCustomFieldClick);
    auto *saveAdd = new QPushButton(QStringLiteral("保存并添加(&A)"), this);
    saveAdd->setObjectName(QStringLiteral("BtnSaveAdd"));
    connect(saveAdd, &QPushButton::clicked, this, &TFm_BalanceEdit::BtnSaveAddClick);
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFm_BalanceEdit::BtnOkClick);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_customButton);
    buttons->addStretch();
    buttons->addWidget(saveAdd);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    // 收入 or 支出, unmistakable at the top (caption and colour), not only in the title bar.
    m_typeBanner = new QLabel(this);
    m_typeBanner->setObjectName(QStringLiteral("LblEntryType"));
    m_typeBanner->setAlignment(Qt::AlignCenter);

    auto *l = new QVBoxLayout(this);
    l->addWidget(m_typeBanner);
    l->addLayout(grid);
    l->addWidget(m_panel);
    l->addStretch();
    l->addLayout(buttons);
}

void TFm_BalanceEdit::OpenNew(int type)
{
    // Reset first, so a failed read leaves the operator box editable and the new entry without an
    // operator.
    m_operatorIsLoginUser = false;
    try {
        m_operatorIsLoginUser = JournalStore::operatorIsLoginUser(*DM_Main);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Today's date and, when required, the login name as operator; BalanceID stays 0, which marks
    // the entry as new elsewhere.
    m_entry = JournalStore::newEntry(toInt(entryTypeOf(type)), JournalQuery::today(),
                                     m_operatorIsLoginUser ? m_login.UserName : QString());
    FormShow();
}

// Returns false after a message when the read fails or the entry no longer exists; m_entry is then
// left as it was.
bool TFm_BalanceEdit::OpenExisting(qint64 balanceId)
{
    std::optional<BalanceEntry> e;
    try {
        m_operatorIsLoginUser = JournalStore::operatorIsLoginUser(*DM_Main);
        e = JournalStore::load(DM_Main->ADOC_NSM, balanceId);
    } catch (const DbError &err) {
        MsgBox::error(this, err.message());
        return false;
    }
    if (!e) {
        MsgBox::info(this, QStringLiteral("该收支记录已不存在!"));
        return false;
    }
    m_entry = *e;
    FormShow();
    return true;
}

void TFm_BalanceEdit::FormShow()
{
    // All lookups share one try: a failure stops the rest, and m_custom keeps its previous value,
    // which the loop below still applies.
    try {
        const LookupStore lookup(DM_Main->ADOC_NSM);
        fillLookup(m_clearingType, lookup.settlementMethods());
        fillLookup(m_account, lookup.accounts(LookupStore::Accounts::Open));
        fillLookup(m_project, lookup.projects());
        m_categories.reload();
        m_category->fillOfType(m_categories, entryTypeOf(m_entry.Type));
        m_owner->clear();
        // An operator tied to the login user gets a disabled box holding only the login name.
        if (m_operatorIsLoginUser) {
            m_owner->addItem(m_login.UserName);
            m_owner->setEnabled(false);
        } else {
            m_owner->setEnabled(true);
            m_owner->addItems(lookup.operatorNames(LookupStore::Operators::Valid));
        }
        m_custom = JournalStore::loadCustomFields(DM_Main->ADOC_NSM);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    for (int i = 0; i < 5; ++i) {
        const bool on = m_custom.exists && m_custom.Visible[i];
        m_customLabel[i]->setText(m_custom.FieldName[i]);
        m_customLabel[i]->setVisible(on);
        m_customEdit[i]->setVisible(on);
    }
    // The toggle button appears only when a stored definition has at least one visible field.
    m_customButton->setVisible(m_custom.exists && m_custom.anyVisible());
    showEntry();
    // When the dialog is reused while expanded, it collapses first so the sizing below measures
    // the plain form.
    if (m_customButton->text() == kCustomUp)
        BtnCustomFieldClick(); // reopened: start from the plain form
    adjustSize();
    // Width is at least 560, and the height shrinks to the minimum the plain form needs.
    resize(std::max(width(), 560), minimumSizeHint().height());
    // The form then expands again, so whenever custom fields are visible the dialog opens with the
    // panel shown.
    if (m_customButton->isVisibleTo(this) && m_customButton->text() == kCustomDown)
        BtnCustomFieldClick(); // opens with the custom panel expanded
}

void TFm_BalanceEdit::showEntry()
{
    // Any type other than Income is shown as 支出 in the title and the banner.
    const bool income = entryTypeOf(m_entry.Type) == EntryType::Income;
    setWindowTitle(QStringLiteral("收支编辑") + (income ? QStringLiteral(" - 收入") : QStringLiteral(" - 支出")));
    m_typeBanner->setText(income ? QStringLiteral("收入") : QStringLiteral("支出"));
    m_typeBanner->setStyleSheet(QStringLiteral("QLabel { font-size: 15pt; font-weight: bold; color: white; padding: 4px; "
                                               "border-radius: 3px; background: %1; }")
                                    .arg(income ? QStringLiteral("#1f7a3a") : QStringLiteral("#b3261e")));
    m_date->setDate(m_entry.BalanceDate);
    m_money->setValue(m_entry.Amount);
    selectKey(m_account, m_entry.AccountID, LookupStore::List::Account);
    selectKey(m_clearingType, m_entry.ClearingTypeID, LookupStore::List::SettlementMethod);
    selectKey(m_project, m_entry.ProjectID, LookupStore::List::Project);
    // selectId fails when the category is not among those listed for this type; the id is then
    // added as an extra item, named from the loaded categories when found, so storing keeps it.
    if (!m_category->selectId(m_entry.BalanceTypeID) && m_entry.BalanceTypeID > 0) {
        // A category of the other type or one that is gone stays the entry's category.
        const auto category = m_categories.find(m_entry.BalanceTypeID);
        m_category->addExtra(m_entry.BalanceTypeID, category ? category->BalanceTypeName : QString());
        m_category->selectId(m_entry.BalanceTypeID);
    }
    // A new entry of a login-user operator carries the login name; a stored entry keeps its own.
    m_owner->setCurrentText(m_operatorIsLoginUser && m_entry.BalanceID == 0 ? m_login.UserName : m_entry.Owner);
    m_clearingNo->setText(m_entry.ClearingNo);
    m_voucherWordField->load(m_entry.VoucherWord);
    m_voucherNo->setText(m_entry.VoucherNo);
    m_title->setText(m_entry.Title);
    m_title2->setText(m_entry.Title);
    for (int i = 0; i < 5; ++i)
        m_customEdit[i]->setText(m_entry.CustomField[i]);
    m_date->setFocus();
}

// isVisibleTo reports the panel's own state even while the dialog itself is hidden.
bool TFm_BalanceEdit::customPanelShown() const
{
    return m_panel->isVisibleTo(this);
}

void TFm_BalanceEdit::BtnCustomFieldClick()
{
    // The size change applied on expand and undone on collapse, never negative.
    const int delta = m_panel->sizeHint().height() - 65;
    if (m_customButton->text() == kCustomDown) {
        m_panel->show();
        m_title->hide();
        m_titleLabel->hide();
        resize(width(), height() + std::max(0, delta));
        m_customButton->setText(kCustomUp);
    } else {
        m_panel->hide();
        m_title->show();
        m_titleLabel->show();
        // Collapsing never shrinks the dialog below its minimum size hint.
        resize(width(), std::max(minimumSizeHint().height(), height() - std::max(0, delta)));
        m_customButton->setText(kCustomDown);
    }
}

bool TFm_BalanceEdit::readInputs(BalanceEntry &e)
{
    // Checks run in this order: date present, date valid, amount present, amount well formed,
    // amount nonzero. The first failure shows a message, focuses the field and returns false
    // before anything is written into e.
    if (m_date->isEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入发生日期!"));
        m_date->setFocus();
        return false;
    }
    if (!m_date->date().isValid()) {
        MsgBox::info(this, QStringLiteral("请输入正确的发生日期!"));
        m_date->setFocus();
        return false;
    }
    if (m_money->text().trimmed().isEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入金额!"));
        m_money->setFocus();
        return false;
    }
    if (const QString problem = m_money->problem(); !problem.isEmpty()) {
        MsgBox::info(this, problem);
        m_money->setFocus();
        return false;
    }
    // An empty value or an amount of zero is rejected.
    if (!m_money->value() || m_money->value()->isZero()) { // no 0.00 entry in the journal
        MsgBox::info(this, QStringLiteral("请输入正确的金额!"));
        m_money->setFocus();
        return false;
    }
    // The voucher word still being typed (OK by the Enter key) goes into its field first.
    if (!m_voucherWord->updateRecord())
        return false;
    e.BalanceDate = m_date->date();
    e.Amount = m_money->value();
    // Blank or negative item data is stored as 0, meaning no account; the settlement method and
    // project below follow the same rule.
    e.AccountID = std::max(0, m_account->currentData().toInt());
    e.BalanceTypeID = m_category->currentId();
    e.Owner = m_operatorIsLoginUser && e.BalanceID == 0 ? m_login.UserName : m_owner->currentText().trimmed();
    e.ClearingTypeID = std::max(0, m_clearingType->currentData().toInt());
    e.ClearingNo = m_clearingNo->text();
    e.VoucherWord = m_voucherWordField->value();
    e.VoucherNo = m_voucherNo->text();
    e.ProjectID = std::max(0, m_project->currentData().toInt());
    // The title comes from whichever summary box is shown.
    e.Title = m_panel->isVisibleTo(this) ? m_title2->text() : m_title->text();
    // Fields that are not visible keep the values already in the entry instead of being cleared.
    for (int i = 0; i < 5; ++i) {
        if (m_custom.exists && m_custom.Visible[i])
            e.CustomField[i] = m_customEdit[i]->text();
    }
    return true;
}

bool TFm_BalanceEdit::store(bool saveAndAdd)
{
    // Working on a copy leaves m_entry untouched when validation or the save fails.
    BalanceEntry e = m_entry;
    if (!readInputs(e))
        return false;
    int unmatched = 0;
    try {
        WaitCursor wait;
        if (saveAndAdd)
            JournalStore::saveAndAddEntry(*DM_Main, e, &unmatched);
        else
            JournalStore::saveEntry(*DM_Main, e, &unmatched);
    } catch (const DbError &err) {
        MsgBox::error(this, QStringLiteral("保存失败！") + err.message());
        return false;
    }
    // A positive count from the save shows the writer's notice after a successful save.
    if (unmatched > 0)
        MsgBox::info(this, EntryWriter::MatchDroppedMessage);
    // m_entry takes the saved values, which BtnSaveAddClick reads its day and account from.
    m_entry = e;
    // Counts successful saves over the life of the dialog.
    ++m_stored;
    return true;
}

void TFm_BalanceEdit::BtnOkClick()
{
    if (store(false))
        accept();
}

void TFm_BalanceEdit::BtnSaveAddClick()
{
    if (!store(true))
        return;
    // The next entry of the same type. Entries typed one after another usually share their day and
    // account: both stay.
    const QDate day = m_entry.BalanceDate;
    const int account = m_entry.AccountID;
    // A fresh entry of the same type; its date of today is then replaced by the saved entry's day.
    m_entry = JournalStore::newEntry(m_entry.Type, JournalQuery::today(), m_operatorIsLoginUser ? m_login.UserName : QString());
    m_entry.BalanceDate = day;
    m_entry.AccountID = account;
    // Only showEntry runs, so the lookup lists and custom-field definition are not reloaded
    // between entries.
    showEntry();
}
