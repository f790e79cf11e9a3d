/*
 * Edits one asset type record in a dialog. The constructor fills a name line and a remark box from
 * the given record. The OK button copies the record with the typed text, has the store validate it
 * and then save it. The kept record, which record() returns, is replaced only after a successful
 * save.
 */
#include "TFm_CapitalTypeEdit.h"

#include "ListWindowKit.h"
#include "DialogButtons.h"
#include "MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_CapitalTypeEdit::TFm_CapitalTypeEdit(CapitalStore &store, const CapitalTypeRecord &rec, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_rec(rec)
{
    setObjectName(QStringLiteral("Fm_CapitalTypeEdit"));
    setWindowTitle(QStringLiteral("资产分类"));
    m_name = new QLineEdit(rec.CapitalTypeName, this);
    m_name->setObjectName(QStringLiteral("EdtCapitalTypeName"));
    m_name->setMinimumWidth(260);
    // Stays -1 when the length query throws; any length of zero or below leaves the name
    // unlimited.
    int len = -1;
    try {
        len = store.typeColumnLength(QStringLiteral("CapitalTypeName"));
    } catch (const DbError &e) {
        ListWindow::showReadFailure(this, e.message());
    }
    if (len > 0)
        m_name->setMaxLength(len);
    m_remark = new QPlainTextEdit(rec.Remark, this);
    m_remark->setObjectName(QStringLiteral("MemRemark"));
    // Tab moves on to the next input instead of typing a tab into the remark.
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(70);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("分类名称"), m_name);
    form->addRow(QStringLiteral("备注"), m_remark);
    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_CapitalTypeEdit::BtnOkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
}

void TFm_CapitalTypeEdit::BtnOkClick()
{
    CapitalTypeRecord r = m_rec;
    r.CapitalTypeName = m_name->text();
    r.Remark = m_remark->toPlainText();
    QString problem;
    try {
        problem = m_store.validate(r);
    } catch (const DbError &e) {
        problem = e.message();
    }
    // A DbError thrown while validating is shown the same way as a validation message, and the
    // dialog stays open.
    if (!problem.isEmpty()) {
        MsgBox::info(this, problem);
        m_name->setFocus();
        return;
    }
    try {
        m_store.save(r);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    m_rec = r;
    accept();
}
