/*
 * Builds the company-information dialog as one tab of line edits, one for each entry of Inputs,
 * plus a remark box. It fills them from the row that CompanyStore::load returns and, on OK,
 * gathers them back into a CompanyRecord. The edits are kept in m_edits under the same field names
 * as Inputs, so the constructor, the fill step and BtnOkClick all reach a field by that key. OK
 * validates first and stores only a record that passes. A database error on load or save is shown
 * and leaves the dialog open.
 */
#include "TFm_CompanyInfo.h"


#include "DM_Main.h"
#include "DialogButtons.h"
#include "MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Field name and row label, in the order the rows appear. The field name also makes the edit's
// object name ("Edt" plus the name) and is its key in m_edits.
const QList<QPair<QString, QString>> Inputs{
    {QStringLiteral("ShortName"), QStringLiteral("公司简称")},    {QStringLiteral("FullName"), QStringLiteral("公司全称")},
    {QStringLiteral("Address"), QStringLiteral("公司地址")},      {QStringLiteral("LegalMan"), QStringLiteral("法人代表")},
    {QStringLiteral("ContactPhone"), QStringLiteral("电话号码")}, {QStringLiteral("FaxNum"), QStringLiteral("传真号码")},
    {QStringLiteral("ZipCode"), QStringLiteral("邮政编码")}};
}

TFm_CompanyInfo::TFm_CompanyInfo(QWidget *parent)
    : QDialog(parent)
    , m_store(DM_Main->ADOC_NSM)
{
    setObjectName(QStringLiteral("Fm_CompanyInfo"));
    setWindowTitle(QStringLiteral("公司信息"));
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("公司信息"));
    auto *form = new QFormLayout(page);
    for (const auto &in : Inputs) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("Edt") + in.first);
        e->setMinimumWidth(300);
        // The zip code gets a fixed maximum length from CompanyStore; every other field takes
        // whatever limit CompanyStore::limits() applies for its name.
        if (in.first == QLatin1String("ZipCode"))
            e->setMaxLength(CompanyStore::ZipCodeLength);
        else
            CompanyStore::limits().limit(e, in.first);
        m_edits.insert(in.first, e);
        form->addRow(in.second, e);
    }
    m_remark = new QPlainTextEdit(page);
    m_remark->setObjectName(QStringLiteral("MemRemark"));
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(80);
    form->addRow(QStringLiteral("备注"), m_remark);

    // OK runs BtnOkClick instead of accepting directly, so validation and storing decide whether
    // the dialog closes.
    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_CompanyInfo::BtnOkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons.row);

    // An empty result from load leaves every edit blank. A DbError is reported here and the dialog
    // still opens with blank edits.
    try {
        if (const auto rec = m_store.load()) {
            m_edits[QStringLiteral("ShortName")]->setText(rec->ShortName);
            m_edits[QStringLiteral("FullName")]->setText(rec->FullName);
            m_edits[QStringLiteral("Address")]->setText(rec->Address);
            m_edits[QStringLiteral("LegalMan")]->setText(rec->LegalMan);
            m_edits[QStringLiteral("ContactPhone")]->setText(rec->ContactPhone);
            m_edits[QStringLiteral("FaxNum")]->setText(rec->FaxNum);
            m_edits[QStringLiteral("ZipCode")]->setText(rec->ZipCode);
            m_remark->setPlainText(rec->Remark);
        }
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
}

void TFm_CompanyInfo::BtnOkClick()
{
    CompanyRecord r;
    r.ShortName = m_edits[QStringLiteral("ShortName")]->text();
    r.FullName = m_edits[QStringLiteral("FullName")]->text();
    r.Address = m_edits[QStringLiteral("Address")]->text();
    r.LegalMan = m_edits[QStringLiteral("LegalMan")]->text();
    r.ContactPhone = m_edits[QStringLiteral("ContactPhone")]->text();
    r.FaxNum = m_edits[QStringLiteral("FaxNum")]->text();
    r.ZipCode = m_edits[QStringLiteral("ZipCode")]->text();
    r.Remark = m_remark->toPlainText();
    // A non-empty text from validate is the message to show, and nothing is stored then.
    const QString problem = m_store.validate(r);
    if (!problem.isEmpty()) {
        MsgBox::info(this, problem);
        // Only the missing-short-name message moves focus, to the edit that needs filling. Other
        // messages leave focus where it was.
        if (problem == CompanyStore::ShortNameRequired)
            m_edits[QStringLiteral("ShortName")]->setFocus();
        return;
    }
    // A failed save returns before accept, so the dialog stays open with the input as typed.
    try {
        m_store.save(r);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    accept();
}
