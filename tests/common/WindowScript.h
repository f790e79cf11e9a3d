#pragma once
// Window tests: file dialogs answered by script, pictures of windows for the documentation.

#include "MsgBox.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QWidget>

// Answers the next file dialog (to save or to open) with that file.
inline void answerFileDialog(const QString &file)
{
    ModalScript::push([file](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return int(QDialog::Rejected);
        fd->setDirectory(QFileInfo(file).path());
        fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(file).fileName());
        return int(QDialog::Accepted);
    });
}

// A picture of the window when RADODA_SHOTS names a folder.
inline void shoot(QWidget &w, const QString &name, QSize atLeast = QSize(480, 160))
{
    const QString dir = qEnvironmentVariable("RADODA_SHOTS");
    if (dir.isEmpty())
        return;
    w.resize(w.sizeHint().expandedTo(atLeast));
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(dir + QLatin1Char('/') + name);
}
