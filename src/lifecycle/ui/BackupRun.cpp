/*
 * Runs a backup from a window. backupSet asks for the target file with chooseFile, with
 * suggestedName preselected. It then calls Backup::write under a wait cursor, with progressOn's
 * callback driving the bar. A DbError is caught, the bar is reset and its message is shown, so
 * callers get either a result or nothing.
 */
#include "BackupRun.h"

#include "Database.h"
#include "MsgBox.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QProgressBar>

namespace BackupRun {

QString chooseFile(QWidget *parent, bool save, const QString &suggested)
{
    QFileDialog dialog(parent, save ? QStringLiteral("备份文件保存为") : QStringLiteral("选择备份文件"));
    dialog.setObjectName(save ? QStringLiteral("SaveBackupDialog") : QStringLiteral("OpenBackupDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("帐套备份文件(*.%1)").arg(BackupFormat::Suffix));
    dialog.setDefaultSuffix(BackupFormat::Suffix);
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    // A cancelled dialog, or one accepted with no file selected, gives an empty string, which
    // backupSet treats as a cancel.
    if (execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

Backup::Progress progressOn(QProgressBar *bar)
{
    return [bar](qint64 done, qint64 total) {
        if (bar) {
            // The bar counts in thousandths and the division is done in qint64, so large byte
            // counts fit: 3,000,000 of 12,000,000 bytes gives 250.
            bar->setRange(0, 1000);
            bar->setValue(total > 0 ? int(done * 1000 / total) : 0);
        }
        // Lets the bar repaint without handling clicks or keys, so the window cannot be used while
        // the work runs.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
}

QString suggestedName(const QString &setName)
{
    // An empty set name becomes 帐套, and the date is today's in yyyyMMdd form.
    const QString name = setName.isEmpty() ? QStringLiteral("帐套") : setName;
    return QDir::home().filePath(QStringLiteral("%1-%2.%3")
                                     .arg(name, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), BackupFormat::Suffix));
}

QString summary(const Backup::Written &w)
{
    return QStringLiteral("备份完成：%1\n大小：%2 字节\nSHA-256：%3").arg(w.file, QLocale::c().toString(w.bytes), w.sha256);
}

std::optional<Backup::Written> backupSet(QWidget *parent, const QString &connStr, const QString &setName, QProgressBar *bar)
{
    const QString file = chooseFile(parent, true, suggestedName(setName));
    if (file.isEmpty())
        return std::nullopt;
    WaitCursor wait;
    try {
        // Backup::write reports failure by throwing a DbError, which is caught below.
        return Backup::write(connStr, file, setName, progressOn(bar));
    } catch (const DbError &e) {
        if (bar)
            bar->setValue(0);
        MsgBox::error(parent, QStringLiteral("备份失败：") + e.message());
    }
    return std::nullopt;
}

} // namespace BackupRun
