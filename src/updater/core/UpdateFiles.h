#pragma once
// The folders and files of the online update, and the file work of both sides: the client's staging
// of downloaded files, and the copy the updater program makes over the program's folder.
//
// The program folder is the client executable's folder; the staging folder is its "Update/"; the
// updater is "radoda-update" in it, written out of the client's resources at every start.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace UpdateFiles {

QString programDir();   // the client executable's folder, ending with "/"
QString stagingDir(const QString &programDir);  // programDir + "Update/"
QString updaterPath(const QString &programDir); // programDir + "radoda-update"
// Whether the program's files can be replaced here (false for a system-wide package install).
bool isWritable(const QString &programDir);

// Writes the updater carried in the resource `resource` to updaterPath(programDir), replacing any
// file of that name, executable. Nothing happens (false) when the folder is not writable or the
// resource is missing.
bool extractUpdater(const QString &programDir, const QString &resource = QStringLiteral(":/updater/UPDATEFILE"));

// Deletes every file directly in the staging folder (subfolders stay) and creates the folder when
// missing. False with a message when a file cannot be removed.
bool prepareStaging(const QString &stagingDir, QString *error = nullptr);
// Saves one downloaded file; the name must be a plain file name (UpdateList::isSafeFileName).
bool saveStaged(const QString &stagingDir, const QString &fileName, const QByteArray &data, QString *error = nullptr);

// Replaces `target` by a copy of `source`: written beside the target and renamed over it, so a
// reader never sees half a file; the permissions of a replaced file (its executable bit) are kept.
bool replaceFile(const QString &source, const QString &target, QString *error = nullptr);

struct CopyRules {
    int retryMs = 100;     // wait before trying a failed file again
    int giveUpMs = 60000;  // waiting time after which a file is skipped
    int pauseMs = 100;     // wait after each copied file
    std::function<void(int ms)> sleep;                           // default: the thread sleeps
    std::function<bool(const QString &, const QString &)> copy; // default: replaceFile
};
struct CopyResult {
    QStringList copied;
    QStringList skipped; // still failing after giveUpMs
};
// The updater's work: every file directly in `stagingDir` (no subfolder) copied over `programDir`,
// each failed copy retried after retryMs until giveUpMs of waiting have passed for that file; a
// file whose name is taken by a folder in `programDir` is skipped at once.
CopyResult copyStaged(const QString &stagingDir, const QString &programDir, const CopyRules &rules = {});

} // namespace UpdateFiles
