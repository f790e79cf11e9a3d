/*
 * Builds a dialog of five rows, each with a name box, a type choice (text or number) and a
 * visibility check, for the custom fields of journal entries. The constructor sizes the name boxes
 * from the database length of the field, falling back to JournalStore::maxLength when that read
 * fails. It then loads the stored definition into the rows. BtnOkClick collects all five rows into
 * one definition and stores it, closing the dialog only when the store succeeds.
 */
#include "TFm_BalanceCustomField.h"

#include "ListWindowKit.h"
#include "DM_Main.h"
#include "MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_BalanceCustomField::TFm_BalanceCustomField(const TCurrentLogin &, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_BalanceCustomField"));
    setWindowTitle(QStringLiteral("收支自定义字段设置"));
    const Database &db = DM_Main->ADOC_NSM;
    // Fallback length, kept when the database read below throws; the failure is reported but the
    // dialog is still built.
    int len = JournalStore::maxLength(QStringLiteral("FieldName"));
    try {
        len = JournalStore::customFieldNameLength(db);
    } catch (const DbError &e) {
        ListWindow::showReadFailure(this, e.message());
    }

    auto *grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(JournalStore::customFieldNameCaption(i), this), i, 0);
        m_name[i] = new QLineEdit(this);
        m_name[i]->setObjectName(QStringLiteral("EdFieldName%1").arg(i + 1));
        m_name[i]->setMaxLength(len);
        grid->addWidget(m_name[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("类型"), this), i, 2);
        m_type[i] = new QComboBox(this);
        m_type[i]->setObjectName(QStringLiteral("CbType%1").arg(i + 1));
        // The item data holds the type's int value, which BtnOkClick turns back with
        // customFieldTypeOf; Text is index 0 and Number index 1, the order the loading loop relies
        // on.
        m_type[i]->addItem(QStringLiteral("字符串型"), toInt(CustomFieldType::Text));
        m_type[i]->addItem(QStringLiteral("数值型"), toInt(CustomFieldType::Number));
        grid->addWidget(m_type[i], i, 3);
        m_visible[i] = new QCheckBox(QStringLiteral("显示"), this);
        m_visible[i]->setObjectName(QStringLiteral("CkVisible%1").arg(i + 1));
        grid->addWidget(m_visible[i], i, 4);
    }
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TFm_BalanceCustomField::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addWidget(buttons);

    // When loading fails, def stays default-constructed and the rows show those default values.
    BalanceCustomFieldDef def;
    try {
        def = JournalStore::loadCustomFields(db);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    for (int i = 0; i < 5; ++i) {
        m_name[i]->setText(def.FieldName[i]);
        m_type[i]->setCurrentIndex(def.Type[i] == CustomFieldType::Number ? 1 : 0);
        // Boxes are checked only when a definition has been stored (exists), so a default
        // definition shows every field unchecked.
        m_visible[i]->setChecked(def.exists && def.Visible[i]);
    }
}

void TFm_BalanceCustomField::BtnOkClick()
{
    BalanceCustomFieldDef def;
    // Setting exists marks the definition as stored; the entry editor shows custom fields only
    // when exists is true.
    def.exists = true;
    for (int i = 0; i < 5; ++i) {
        def.FieldName[i] = m_name[i]->text();
        def.Type[i] = customFieldTypeOf(m_type[i]->currentData().toInt());
        def.Visible[i] = m_visible[i]->isChecked();
    }
    try {
        JournalStore::storeCustomFields(DM_Main->ADOC_NSM, def);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        // On failure the dialog stays open with the user's input, so it can be retried or
        // cancelled.
        return;
    }
    accept();
}
