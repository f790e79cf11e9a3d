/*
 * Builds the two buttons as children of the dialog and places them right-aligned in a new row that
 * the caller adds to its layout. Only 取消 is connected here, to reject; okCancel connects 确定.
 */
#include "DialogButtons.h"

#include <QHBoxLayout>

DialogButtons DialogButtons::create(QDialog *dialog, Enter enter)
{
    DialogButtons b;
    b.ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    b.ok->setObjectName(QStringLiteral("BtnOk"));
    b.cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    b.cancel->setObjectName(QStringLiteral("BtnCancel"));
    if (enter == Enter::PressesOk) {
        b.ok->setDefault(true);
    } else {
        // Turning off autoDefault on both buttons stops a focused button from taking Enter.
        b.ok->setAutoDefault(false);
        b.cancel->setAutoDefault(false);
    }
    b.row = new QHBoxLayout;
    b.row->addStretch(1);
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}
