/*
 * Builds an editor for one reference-list row from the RefListDef of its store. Each field of the
 * definition gets one input, keyed by its column in m_inputs, and fill() copies the row's values
 * into those inputs. store() runs gather() to copy the inputs back into m_row, checks the dates,
 * asks RefListStore::validate and then saves. A refusal or a database error shows a message and
 * keeps the dialog open with its input. savedCount() and lastSavedKey() tell the caller whether
 * anything was stored and which row was stored last, including rows stored by save-and-add.
 */
#include "TFm_RefEdit.h"

#include "FieldLimits.h"
#include "ListWindowKit.h"

#include "DM_Main.h"
#include "DateEdit.h"
#include "LookupStore.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_RefEdit::TFm_RefEdit(RefListStore &store, const RefRow &row, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_row(row)
{
    const RefListDef &def = store.def();
    setObjectName(def.editorObjectName);
    setWindowTitle(def.editorCaption);

    auto *form = new QFormLayout;
    for (const RefField &f : def.fields) {
        QWidget *input = nullptr;
        switch (f.kind) {
        case RefField::Kind::Text: {
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("Edt") + f.column);
            // The line edit is limited by FieldLimits for this table and column.
            FieldLimits(def.table).limit(e, f.column);
            e->setMinimumWidth(240);
            input = e;
            break;
        }
        case RefField::Kind::MultiLine: {
            auto *e = new QPlainTextEdit(this);
            e->setObjectName(QStringLiteral("Mem") + f.column);
            // Tab moves the focus on instead of inserting a tab character, so the whole form can
            // be walked with Tab.
            e->setTabChangesFocus(true);
            e->setFixedHeight(80);
            input = e;
            break;
        }
        case RefField::Kind::Date: {
            auto *e = new DateEdit(this);
            e->setObjectName(QStringLiteral("Date") + f.column);
            input = e;
            break;
        }
        case RefField::Kind::Dept: {
            m_dept = new QComboBox(this);
            m_dept->setObjectName(QStringLiteral("CbDept"));
            // The first item is blank with id 0 and stands for no department. It is also all that
            // remains when reading the departments fails; that failure is reported but does not
            // stop the dialog.
            m_dept->addItem(QString(), 0);
            try {
                for (const LookupItem &d : LookupStore(DM_Main->ADOC_NSM).departments())
                    m_dept->addItem(d.name, d.id);
            } catch (const DbError &e) {
                ListWindow::showReadFailure(this, e.message());
            }
            input = m_dept;
            break;
        }
        }
        // fill(), gather() and store() look inputs up by column name, so each column maps to
        // exactly one widget.
        m_inputs.insert(f.column, input);
        form->addRow(f.editCaption, input);
    }

    m_btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    m_btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (def.saveAndAdd) {
        m_btnSaveAdd = new QPushButton(QStringLiteral("保存并添加(&A)"), this);
        m_btnSaveAdd->setObjectName(QStringLiteral("BtnSaveAdd"));
        buttons->addWidget(m_btnSaveAdd);
        connect(m_btnSaveAdd, &QPushButton::clicked, this, &TFm_RefEdit::BtnSaveAddClick);
    }
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_btnOk, &QPushButton::clicked, this, &TFm_RefEdit::BtnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

void TFm_RefEdit::fill()
{
    for (const RefField &f : m_store.def().fields) {
        QWidget *w = m_inputs.value(f.column);
        const QVariant v = m_row.values.value(f.column);
        // The line branch accepts only Text fields, and gather() tests DateEdit first, so a Date
        // field's input is handled as a date even if qobject_cast would also match it as a
        // QLineEdit.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && f.kind == RefField::Kind::Text)
            e->setText(v.toString());
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(v.toString());
        else if (auto *d = qobject_cast<DateEdit *>(w))
            d->setDate(v.toDate());
        else if (w == m_dept) {
            // A missing value selects the blank id 0, and an id that is not in the list falls back
            // to the blank item. For example, a row holding department 7 that no longer exists
            // shows blank.
            const int at = m_dept->findData(v.isValid() ? v.toInt() : 0);
            m_dept->setCurrentIndex(at >= 0 ? at : 0);
        }
    }
}

void TFm_RefEdit::gather()
{
    for (const RefField &f : m_store.def().fields) {
        QWidget *w = m_inputs.value(f.column);
        if (auto *d = qobject_cast<DateEdit *>(w))
            m_row.values.insert(f.column, d->date());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            m_row.values.insert(f.column, e->text());
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m_row.values.insert(f.column, m->toPlainText());
        else if (w == m_dept) {
            // Besides the id, the shown name is stored as DeptName, which is the column the list
            // grid displays for a department field. The blank item gives id 0 and an empty name.
            m_row.values.insert(f.column, m_dept->currentData().toInt());
            m_row.values.insert(QStringLiteral("DeptName"), m_dept->currentText());
        }
    }
}

bool TFm_RefEdit::store()
{
    // gather() runs before the checks, so m_row already holds the input when a check refuses it.
    gather();
    for (const RefField &f : m_store.def().fields) {
        auto *d = qobject_cast<DateEdit *>(m_inputs.value(f.column));
        // Empty dates pass this check; a date that is filled in but not valid is refused, and the
        // focus moves to it.
        if (d && !d->isValidOrEmpty()) {
            MsgBox::info(this, QStringLiteral("%1不是有效的日期，请修改！").arg(f.editCaption));
            d->setFocus();
            return false;
        }
    }
    const QString problem = m_store.validate(m_row);
    if (!problem.isEmpty()) {
        MsgBox::info(this, problem);
        // Only the store's required-field message moves the focus, to the input of its
        // requiredColumn.
        if (problem == m_store.def().requiredMessage)
            if (QWidget *w = m_inputs.value(m_store.def().requiredColumn))
                w->setFocus();
        return false;
    }
    try {
        m_store.save(m_row);
    } catch (const DbError &e) {
        // The input stays, so nothing typed is lost.
        MsgBox::error(this, e.message());
        return false;
    }
    ++m_saved;
    // The key is read from m_row after save(), and m_saved counts every stored row, so the list
    // can reload and select the last one.
    m_lastKey = m_row.key;
    return true;
}

void TFm_RefEdit::BtnOkClick()
{
    if (store())
        accept();
}

void TFm_RefEdit::BtnSaveAddClick()
{
    if (!store())
        return;
    // After a successful store the dialog stays open with a fresh row from newRow(); a refused
    // store returns early and keeps the input for correction.
    m_row = m_store.newRow();
    fill();
    if (QWidget *w = m_inputs.value(m_store.def().requiredColumn))
        w->setFocus();
}
