#pragma once
// "设置访问密码": sets, changes or removes the access password of a note category. The old password
// is needed when the category has one; the new one is typed twice; an empty new password removes
// the protection.

#include <QDialog>

class NoteStore;
class QLineEdit;

class TFm_NotePassword : public QDialog {
    Q_OBJECT
public:
    TFm_NotePassword(NoteStore &store, int typeId, QWidget *parent = nullptr);

    void BtnOkClick();

private:
    NoteStore &m_store;
    int m_typeId;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirm = nullptr;
};
