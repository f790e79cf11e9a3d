#pragma once
// The backup of the set in use as the windows run it (帐套管理 and the import window's 备份 button):
// where to write it (a save dialog), the work with its progress bar, the file's size and SHA-256
// at the end. The backup itself is Backup::write, the same as radoda-cli's and the service's.

#include "Backup.h"

#include <QString>

#include <optional>

class QProgressBar;
class QWidget;

namespace BackupRun {

// Asks for a backup file: to write (save dialog "SaveBackupDialog", `suggested` preselected) or to
// read (open dialog "OpenBackupDialog"). Empty when the user cancelled.
QString chooseFile(QWidget *parent, bool save, const QString &suggested = QString());
// Progress of long work on the bar (0..1000), letting the window repaint.
Backup::Progress progressOn(QProgressBar *bar);
// "总公司-20260313.radoda-backup" in the user's home folder.
QString suggestedName(const QString &setName);
// The line shown after a backup: file, size and SHA-256.
QString summary(const Backup::Written &w);

// Asks for the file and backs up the set at connStr into it. The result, or nothing when the user
// cancelled or the backup failed (its message shown).
std::optional<Backup::Written> backupSet(QWidget *parent, const QString &connStr, const QString &setName, QProgressBar *bar);

} // namespace BackupRun
