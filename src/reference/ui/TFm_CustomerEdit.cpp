/*
 * Edits one counterparty record in a dialog whose caption, tab title and name label come from
 * customerKindTexts for the record's kind. The constructor lays out ten line edits, kept in
 * m_edits by field name, and a remark box, all prefilled from the record passed in. BtnOkClick
 * copies the edits back over a copy of that record, so fields with no edit here, such as
 * CustomerID, CustomerKind, GroupID and FaxNum, pass through unchanged. OK validates through the
 * shared CustomerStore and then saves. m_rec is replaced and the dialog accepted only after a save
 * that does not throw.
 */
#include "TFm_CustomerEdit.h"

#include "CustomerKind.h"
#include "DialogButtons.h"
#include "MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFm_CustomerEdit::TFm_CustomerEdit(CustomerStore &store, const CustomerRecord &rec, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_rec(rec)
{
    // The kind decides the caption, tab title and name label; every other label is the same for
    // all kinds.
    const CustomerKindTexts t = customerKindTexts(rec.CustomerKind);
    setObjectName(QStringLiteral("Fm_CustomerEdit"));
    setWindowTitle(t.editCaption);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Tabs"));
    auto *page = new QWidget(tabs);
    tabs->addTab(page, t.editTab);
    auto *form = new QFormLayout(page);
    // inputs and values are paired by index in the loop, so both lists must keep the same order
    // and length. A field added to one list only would mislabel the edits or read past the end of
    // values.
    const QList<QPair<QString, QString>> inputs{
        {QStringLiteral("CustomerName"), t.editNameLabel}, {QStringLiteral("ContactMan"), QStringLiteral("联系人")},
        {QStringLiteral("ContactPhone"), QStringLiteral("联系电话")}, {QStringLiteral("MobilePhone"), QStringLiteral("手机")},
        {QStringLiteral("Address"), QStringLiteral("地址")},        {QStringLiteral("Url"), QStringLiteral("网址")},
        {QStringLiteral("Email"), QStringLiteral("邮箱")},          {QStringLiteral("OICQ"), QStringLiteral("OICQ")},
        {QStringLiteral("MSN"), QStringLiteral("MSN")},             {QStringLiteral("ZipCode"), QStringLiteral("邮编")}};
    const QStringList values{rec.CustomerName, rec.ContactMan, rec.ContactPhone, rec.MobilePhone, rec.Address,
                             rec.Url,          rec.Email,      rec.OICQ,         rec.MSN,         rec.ZipCode};
    for (int i = 0; i < inputs.size(); ++i) {
        auto *e = new QLineEdit(values[i], page);
        e->setObjectName(QStringLiteral("Edt") + inputs[i].first);
        e->setMinimumWidth(320);
        // Only the zip code has a maximum length set in this dialog; the other edits take any
        // length here.
        if (inputs[i].first == QLatin1String("ZipCode"))
            e->setMaxLength(CustomerStore::ZipCodeLength);
        m_edits.insert(inputs[i].first, e);
        form->addRow(inputs[i].second, e);
    }
    m_remark = new QPlainTextEdit(rec.Remark, page);
    m_remark->setObjectName(QStringLiteral("MemRemark"));
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(80);
    form->addRow(QStringLiteral("备注"), m_remark);

    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_CustomerEdit::BtnOkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons.row);
}

void TFm_CustomerEdit::BtnOkClick()
{
    // Starting from m_rec keeps every field the form does not show, so saving an existing record
    // does not blank them.
    CustomerRecord r = m_rec;
    r.CustomerName = m_edits[QStringLiteral("CustomerName")]->text();
    r.ContactMan = m_edits[QStringLiteral("ContactMan")]->text();
    r.ContactPhone = m_edits[QStringLiteral("ContactPhone")]->text();
    r.MobilePhone = m_edits[QStringLiteral("MobilePhone")]->text();
    r.Address = m_edits[QStringLiteral("Address")]->text();
    r.Url = m_edits[QStringLiteral("Url")]->text();
    r.Email = m_edits[QStringLiteral("Email")]->text();
    r.OICQ = m_edits[QStringLiteral("OICQ")]->text();
    r.MSN = m_edits[QStringLiteral("MSN")]->text();
    r.ZipCode = m_edits[QStringLiteral("ZipCode")]->text();
    r.Remark = m_remark->toPlainText();
    QString problem;
    // validate can throw DbError. Its message then takes the same path as a refused record: it is
    // shown and the dialog stays open.
    try {
        problem = m_store.validate(r);
    } catch (const DbError &e) {
        problem = e.message();
    }
    if (!problem.isEmpty()) {
        MsgBox::info(this, problem);
        // Only the missing-name message moves focus to the name edit.
        if (problem == CustomerStore::NameRequired)
            m_edits[QStringLiteral("CustomerName")]->setFocus();
        return;
    }
    try {
        m_store.save(r);
    } catch (const DbError &e) {
        // Reported, and the input stays for another try or for cancel.
        MsgBox::error(this, e.message());
        return;
    }
    // m_rec changes only after a save, so the caller reading record() after Accepted gets the
    // saved copy. A cancelled dialog leaves m_rec as it was passed in.
    m_rec = r;
    accept();
}
