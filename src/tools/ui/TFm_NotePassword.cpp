/*
 * Dialog with three masked line edits for the access password of one note category. On OK, the
 * old, new and confirm text go unchecked to NoteStore::setPassword, and the dialog acts on the
 * result. A wrong old password or a mismatch keeps the dialog open, with focus and selection on
 * the field to retype. A vanished category rejects the dialog and success accepts it, so the
 * caller's exec result tells whether the password changed.
 */
#include "TFm_NotePassword.h"

#include "InputText.h"
#include "MsgBox.h"
#include "NoteStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Masked inputs show "*" for every character.
class StarStyle : public QProxyStyle {
public:
    // For widgets given this style, the password mask glyph becomes '*'; every other hint falls
    // through to the base style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

TFm_NotePassword::TFm_NotePassword(NoteStore &store, int typeId, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_typeId(typeId)
{
    setObjectName(QStringLiteral("Fm_NotePassword"));
    setWindowTitle(QStringLiteral("设置访问密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // One style instance serves all three edits; parenting it to the dialog deletes it with the
    // dialog.
    auto *style = new StarStyle;
    style->setParent(this);
    auto edit = [this, style](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setStyle(style);
        // Same limit as InputText, which is used when opening a protected category.
        e->setMaxLength(InputTextMaxLength);
        return e;
    };
    m_old = edit("EditOldPass");
    m_new = edit("EditNewPass");
    m_confirm = edit("EditConfirmPass");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("输入旧密码"), m_old);
    form->addRow(QStringLiteral("输入新密码"), m_new);
    form->addRow(QStringLiteral("确认新密码"), m_confirm);
    auto *note = new QLabel(QStringLiteral("注意:如果要修改密码,则必须提供旧密码,如果没有设置\n旧密码,刚不需要输入旧密码"), this);
    note->setObjectName(QStringLiteral("LabelNote"));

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
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TFm_NotePassword::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_NotePassword::BtnOkClick()
{
    NoteStore::SetPasswordResult r;
    try {
        // All validation happens in the store, and a database error keeps the dialog open.
        r = m_store.setPassword(m_typeId, m_old->text(), m_new->text(), m_confirm->text());
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    switch (r) {
    case NoteStore::SetPasswordResult::WrongOld:
        MsgBox::info(this, NoteStore::WrongPasswordMessage);
        m_old->setFocus();
        m_old->selectAll();
        return;
    case NoteStore::SetPasswordResult::Mismatch:
        MsgBox::info(this, NoteStore::PasswordMismatchMessage);
        m_confirm->setFocus();
        m_confirm->selectAll();
        return;
    case NoteStore::SetPasswordResult::Gone:
        MsgBox::info(this, NoteStore::CategoryGoneMessage);
        // With the category gone there is nothing left to edit, so the dialog closes as if
        // cancelled.
        reject();
        return;
    case NoteStore::SetPasswordResult::Done:
        accept();
        return;
    }
}
