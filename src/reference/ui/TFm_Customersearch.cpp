/*
 * Collects a counterparty search in five line edits: name, contact, phone, mobile and fax. The
 * caption and name label come from the kind. OK accepts and Cancel rejects without any checks.
 * search() reads the edits into a CustomerSearch in that same order, so it is read after exec
 * returns, and the caller decides what an empty search means.
 */
#include "TFm_Customersearch.h"

#include "CustomerKind.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_Customersearch::TFm_Customersearch(int kind, QWidget *parent)
    : QDialog(parent)
{
    const CustomerKindTexts t = customerKindTexts(kind);
    setObjectName(QStringLiteral("Fm_Customersearch"));
    setWindowTitle(t.searchCaption);
    // Every search edit is capped at 120 characters.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(120);
        e->setMinimumWidth(240);
        return e;
    };
    m_name = edit("EdtName");
    m_contact = edit("EdtContactMan");
    m_phone = edit("EdtContactPhone");
    m_mobile = edit("EdtMobilePhone");
    m_fax = edit("EdtFaxNum");
    auto *form = new QFormLayout;
    form->addRow(t.searchNameLabel, m_name);
    form->addRow(QStringLiteral("联系人"), m_contact);
    form->addRow(QStringLiteral("联系电话"), m_phone);
    form->addRow(QStringLiteral("移动电话"), m_mobile);
    form->addRow(QStringLiteral("传真号码"), m_fax);
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CustomerSearch TFm_Customersearch::search() const
{
    // Brace initialization fills CustomerSearch by position, so this order must follow its member
    // order.
    return {m_name->text(), m_contact->text(), m_phone->text(), m_mobile->text(), m_fax->text()};
}
