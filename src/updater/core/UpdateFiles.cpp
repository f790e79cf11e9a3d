/*
 * Builds the update's paths from the program folder and does its file work. The client checks that
 * the folder is writable, writes the updater from a resource, clears the staging folder and saves
 * each download there. Later, copyStaged() moves every staged file over the program folder through
 * replaceFile() and retries files that are in use. withSlash() normalises folder arguments, so
 * callers may pass backslashes or omit the final slash.
 */
#include "UpdateFiles.h"

#include "UpdateList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cstdio>

namespace {
// "C:\App" becomes "C:/App/", a path that already ends in "/" keeps it, and an empty path becomes
// "/".
QString withSlash(QString p)
{
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}
} // namespace

namespace UpdateFiles {

QString programDir()
{
    return withSlash(QCoreApplication::applicationDirPath());
}

QString stagingDir(const QString &programDir)
{
    return withSlash(programDir) + QStringLiteral("Update/");
}

QString updaterPath(const QString &programDir)
{
    return withSlash(programDir) + QStringLiteral("radoda-update");
}

bool isWritable(const QString &programDir)
{
    // The cheap permission check runs first. A missing path or a file instead of a folder fails
    // here.
    const QFileInfo fi(programDir);
    if (!fi.isDir() || !fi.isWritable())
        return false;
    // The permission bits may allow what a read-only mount refuses: try it.
    QFile probe(withSlash(programDir) + QStringLiteral(".radoda-write-test"));
    // Opening a probe file for writing proves the mount accepts writes. The probe is then closed
    // and removed.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

bool extractUpdater(const QString &programDir, const QString &resource)
{
    QFile res(resource);
    if (!res.exists() || !isWritable(programDir) || !res.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(updaterPath(programDir));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The whole resource is read into memory. commit() replaces an existing updater only when
    // everything was written.
    out.write(res.readAll());
    if (!out.commit())
        return false;
    // The owner gets read, write and execute; group and others get read and execute.
    QFile::setPermissions(updaterPath(programDir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return true;
}

bool prepareStaging(const QString &stagingDir, QString *error)
{
    QDir dir(stagingDir);
    if (!dir.exists() && !QDir().mkpath(stagingDir)) {
        if (error)
            *error = QStringLiteral("无法创建下载目录") + stagingDir;
        return false;
    }
    // Hidden and system files are deleted too, so nothing stale from an earlier run is copied
    // later. Folders are not listed.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        if (!QFile::remove(fi.absoluteFilePath())) {
            if (error)
                *error = QStringLiteral("无法删除下载目录中的文件") + fi.fileName();
            return false;
        }
    }
    return true;
}

bool saveStaged(const QString &stagingDir, const QString &fileName, const QByteArray &data, QString *error)
{
    // The name is checked before it is joined to the folder, so no name with a folder part can
    // leave staging.
    if (!UpdateList::isSafeFileName(fileName)) {
        if (error)
            *error = QStringLiteral("文件名不正确: ") + fileName;
        return false;
    }
    QSaveFile f(withSlash(stagingDir) + fileName);
    // A short write or a failed commit leaves no partial file under the name.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool replaceFile(const QString &source, const QString &target, QString *error)
{
    const QFileInfo old(target);
    if (old.isDir()) {
        if (error)
            *error = target + QStringLiteral(" 是一个目录");
        return false;
    }
    const QString temp = target + QStringLiteral(".radoda-new");
    // QFile::copy() does not overwrite, so a temporary file left by an earlier failed attempt is
    // removed first.
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) {
        if (error)
            *error = QStringLiteral("无法写入") + temp;
        return false;
    }
    // A new file keeps the permissions that the copy gave it.
    if (old.exists())
        QFile::setPermissions(temp, old.permissions());
    // rename() replaces the target in one step, also a program that is still running.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        // On failure the temporary file goes, and the target keeps its old content.
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("无法替换") + target;
        return false;
    }
    return true;
}

CopyResult copyStaged(const QString &stagingDir, const QString &programDir, const CopyRules &rules)
{
    CopyResult result;
    // Injected sleep and copy functions replace waiting and copying when set.
    auto sleep = rules.sleep ? rules.sleep : [](int ms) { QThread::msleep(ulong(ms)); };
    auto copy = rules.copy ? rules.copy : [](const QString &s, const QString &t) { return replaceFile(s, t); };
    QString staging = stagingDir;
    staging.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (staging.size() > 1 && staging.endsWith(QLatin1Char('/')))
        staging.chop(1);
    const QDir dir(staging);
    if (!dir.exists())
        return result;
    const QString target = withSlash(programDir);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &fi : entries) {
        int waited = 0;
        bool done = copy(fi.absoluteFilePath(), target + fi.fileName());
        // A folder of that name is no file in use: waiting would not make it go away.
        const bool clash = !done && QFileInfo(target + fi.fileName()).isDir();
        // With the defaults of 100 and 60000 ms, a file that keeps failing gets 1 first try plus
        // 600 retries, about 60 s, before it is skipped.
        while (!done && !clash && waited < rules.giveUpMs) {
            sleep(rules.retryMs);
            waited += rules.retryMs;
            done = copy(fi.absoluteFilePath(), target + fi.fileName());
        }
        if (done) {
            result.copied << fi.fileName();
            // The pause follows only a copied file; a skipped one moves straight on.
            sleep(rules.pauseMs);
        } else {
            result.skipped << fi.fileName();
        }
    }
    return result;
}

} // namespace UpdateFiles
