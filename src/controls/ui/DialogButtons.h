#pragma once
// The "确定(&O)" and "取消(&C)" buttons at the foot of an edit dialog, right-aligned and named
// BtnOk and BtnCancel: 确定 runs the dialog's own check-and-store slot (which accepts it when the
// input is stored), 取消 rejects the dialog.

#include <QDialog>
#include <QPushButton>

class QHBoxLayout;

struct DialogButtons {
    // PressesOk: Enter presses 确定. StaysInForm: neither button takes Enter (the form's inputs
    // use it to move on), so a half-typed amount is never stored by a stray Enter.
    enum class Enter { PressesOk, StaysInForm };

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr; // for the dialog's own layout

    template <typename Dialog>
    static DialogButtons okCancel(Dialog *dialog, void (Dialog::*onOk)(), Enter enter = Enter::PressesOk)
    {
        DialogButtons b = create(dialog, enter);
        QObject::connect(b.ok, &QPushButton::clicked, dialog, onOk);
        return b;
    }

private:
    static DialogButtons create(QDialog *dialog, Enter enter);
};
