/*
 * Builds the asset dialog from a CapitalRecord. Each text input is limited to its column length
 * through CapitalStore::limits. On OK the inputs are turned back into a record, which the store
 * validates and saves. m_rec is replaced only after a successful save, so record() gives the
 * caller the stored values including the key.
 */
#include "TFm_CapitalRegEdit.h"

#include "ListWindowKit.h"
#include "AmountEdit.h"
#include "DM_Main.h"
#include "LookupStore.h"
#include "DateEdit.h"
#include "DialogButtons.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFm_CapitalRegEdit::TFm_CapitalRegEdit(CapitalStore &store, const CapitalRecord &rec, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_rec(rec)
{
    setObjectName(QStringLiteral("Fm_CapitalRegEdit"));
    setWindowTitle(QStringLiteral("资产登记"));

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("CbCapitalType"));
    // The leading empty entry carries 0, meaning no type, which save stores as null.
    m_type->addItem(QString(), 0);
    // If the type list cannot be read, the message is shown and only the empty choice remains.
    try {
        for (const LookupItem &t : LookupStore(DM_Main->ADOC_NSM).assetTypes())
            m_type->addItem(t.name, t.id);
    } catch (const DbError &e) {
        ListWindow::showReadFailure(this, e.message());
    }
    // findData returns -1 when the record's type is 0 or missing from the list; max turns that
    // into index 0, the empty choice.
    m_type->setCurrentIndex(std::max(0, m_type->findData(rec.CapitalTypeID)));
    m_name = lineEdit(QStringLiteral("EdtCapitalName"), QStringLiteral("CapitalName"), rec.CapitalName);
    m_spec = lineEdit(QStringLiteral("EdtSpec"), QStringLiteral("Spec"), rec.Spec);
    m_productor = lineEdit(QStringLiteral("EdtProductor"), QStringLiteral("Productor"), rec.Productor);
    m_pos = lineEdit(QStringLiteral("EdtPos"), QStringLiteral("Pos"), rec.Pos);
    m_buyDate = new DateEdit(this);
    m_buyDate->setObjectName(QStringLiteral("DateBuyDate"));
    m_buyDate->setDate(rec.BuyDate);
    m_term = new QSpinBox(this);
    m_term->setObjectName(QStringLiteral("EdtTerm"));
    // Same range that validate enforces, so the spin box cannot produce a Term it would refuse.
    m_term->setRange(0, CapitalStore::MaxTerm);
    m_term->setValue(rec.Term);
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("CbState"));
    m_state->setEditable(true);
    m_state->setCurrentText(rec.State);
    // The state box is editable with no preset entries, so the length limit goes on its line edit.
    CapitalStore::limits().limit(m_state->lineEdit(), QStringLiteral("State"));
    m_cost = new AmountEdit(this);
    m_cost->setObjectName(QStringLiteral("EdtCost"));
    m_cost->setValue(rec.Cost);
    m_nowCost = new AmountEdit(this);
    m_nowCost->setObjectName(QStringLiteral("EdtNowCost"));
    m_nowCost->setValue(rec.NowCost);
    m_remark = new QPlainTextEdit(rec.Remark, this);
    m_remark->setObjectName(QStringLiteral("MemRemark"));
    // Tab moves to the next field instead of inserting a tab character into the remark.
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(70);

    auto *grid = new QGridLayout;
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("资产类别")), 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(label(QStringLiteral("资产名称")), 0, 2);
    grid->addWidget(m_name, 0, 3);
    grid->addWidget(label(QStringLiteral("规格")), 1, 0);
    grid->addWidget(m_spec, 1, 1);
    grid->addWidget(label(QStringLiteral("生产厂家")), 1, 2);
    grid->addWidget(m_productor, 1, 3);
    grid->addWidget(label(QStringLiteral("位置")), 2, 0);
    grid->addWidget(m_pos, 2, 1);
    grid->addWidget(label(QStringLiteral("购入日期")), 2, 2);
    grid->addWidget(m_buyDate, 2, 3);
    grid->addWidget(label(QStringLiteral("使用期限")), 3, 0);
    auto *termRow = new QHBoxLayout;
    termRow->addWidget(m_term, 1);
    termRow->addWidget(label(QStringLiteral("月")));
    grid->addLayout(termRow, 3, 1);
    grid->addWidget(label(QStringLiteral("状态")), 3, 2);
    grid->addWidget(m_state, 3, 3);
    grid->addWidget(label(QStringLiteral("原值")), 4, 0);
    grid->addWidget(m_cost, 4, 1);
    grid->addWidget(label(QStringLiteral("现值")), 4, 2);
    grid->addWidget(m_nowCost, 4, 3);
    grid->addWidget(label(QStringLiteral("备注")), 5, 0);
    grid->addWidget(m_remark, 5, 1, 1, 3);
    grid->setColumnMinimumWidth(1, 180);
    grid->setColumnMinimumWidth(3, 180);

    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_CapitalRegEdit::BtnOkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);
}

QLineEdit *TFm_CapitalRegEdit::lineEdit(const QString &name, const QString &column, const QString &text)
{
    auto *e = new QLineEdit(text, this);
    e->setObjectName(name);
    // column picks the CapitalAsserts column whose length limits the edit; the edit is returned so
    // it can be stored directly in a member.
    return CapitalStore::limits().limit(e, column);
}

void TFm_CapitalRegEdit::BtnOkClick()
{
    // Date and amount input are checked here, before a record is built, since the store only sees
    // parsed values. Focus moves to the field at fault.
    if (!m_buyDate->isValidOrEmpty()) {
        MsgBox::info(this, QStringLiteral("购入日期不是有效的日期，请修改！"));
        m_buyDate->setFocus();
        return;
    }
    // Cost is checked before present value, so when both are bad the first one gets the focus.
    for (AmountEdit *a : {m_cost, m_nowCost})
        if (!a->isValidOrEmpty()) {
            MsgBox::info(this, QStringLiteral("请输入正确的金额！"));
            a->setFocus();
            return;
        }
    // Starting from m_rec keeps CapitalID: 0 makes save insert, any other value makes it update.
    CapitalRecord r = m_rec;
    r.CapitalTypeID = m_type->currentData().toInt();
    // With no type the name is left empty, the same as list returns for an asset without a type.
    r.CapitalTypeName = r.CapitalTypeID > 0 ? m_type->currentText() : QString();
    r.CapitalName = m_name->text();
    r.Spec = m_spec->text();
    r.Productor = m_productor->text();
    r.Pos = m_pos->text();
    r.BuyDate = m_buyDate->date();
    r.Term = m_term->value();
    r.State = m_state->currentText();
    r.Cost = m_cost->valueOr();
    r.NowCost = m_nowCost->valueOr();
    r.Remark = m_remark->toPlainText();
    QString problem;
    // A DbError from validate is shown the same way as a refused value, and the dialog stays open.
    try {
        problem = m_store.validate(r);
    } catch (const DbError &e) {
        problem = e.message();
    }
    if (!problem.isEmpty()) {
        MsgBox::info(this, problem);
        // Only the name-required message moves focus; it is recognised by exact string comparison.
        if (problem == CapitalStore::NameRequired)
            m_name->setFocus();
        return;
    }
    try {
        // save validates again and can throw RowGone when the edited row has vanished. The message
        // is shown and the input is kept.
        m_store.save(r);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // The record is copied back only after a successful save, so a failed attempt leaves record()
    // unchanged.
    m_rec = r;
    accept();
}
