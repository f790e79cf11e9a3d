/*
 * Works out the folders of the program from the executable's folder. A folder named bin with
 * ../share/radoda beside it counts as an installation. An installation reads its data from
 * share/radoda and keeps its settings in the per-user folder. A build or a copied program uses its
 * own folder when that folder is writable. RADODA_HOME, when set, overrides the settings folder on
 * every call. Version texts come from the RADODA_FILE_VERSION macro.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString withSlash(const QString &p)
{
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

QString exeFolder()
{
    // Before a QCoreApplication exists, the current folder stands in for the executable's folder.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

// <prefix>/share/radoda/ of an executable installed in <prefix>/bin/.
QString installedDataDir(const QString &exeDir)
{
    return withSlash(QDir::cleanPath(exeDir + QStringLiteral("/../share/radoda")));
}

bool isInstalled(const QString &exeDir)
{
    return QFileInfo(exeDir).fileName() == QLatin1String("bin") && QFileInfo(installedDataDir(exeDir)).isDir();
}
} // namespace

QString ProgramFolderFor(const QString &exeDir)
{
    const QFileInfo fi(exeDir);
    if (!fi.isDir() || !fi.isWritable() || isInstalled(exeDir))
        return QString();
    return withSlash(QDir(exeDir).absolutePath());
}

QString DataDirFor(const QString &exeDir)
{
    // An installed program that has a help folder beside its executable still reads its data from
    // the executable's folder.
    if (isInstalled(exeDir) && !QFileInfo::exists(exeDir + QStringLiteral("/help")))
        return installedDataDir(exeDir);
    return withSlash(QDir(exeDir).absolutePath());
}

QString DataDir()
{
    return DataDirFor(exeFolder());
}

QString AppDir()
{
    const QString home = qEnvironmentVariable("RADODA_HOME");
    // RADODA_HOME is read again on each call, and its folder is created if missing, so setting it
    // later still takes effect.
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return withSlash(QDir(home).absolutePath());
    }
    // Without RADODA_HOME the choice is made once per process and reused.
    static const QString dir = [] {
        const QString own = ProgramFolderFor(exeFolder());
        if (!own.isEmpty())
            return own;
        const QString user = QDir::homePath() + QStringLiteral("/.local/share/RaDoda");
        QDir().mkpath(user);
        return withSlash(user);
    }();
    return dir;
}

QString IniPath()
{
    return AppDir() + QStringLiteral("RaDoda.ini");
}

QString CfgDir()
{
    const QString dir = AppDir() + QStringLiteral("Cfg/");
    QDir().mkpath(dir);
    return dir;
}

QString GetFileVersion()
{
    return QStringLiteral(RADODA_FILE_VERSION);
}

QString ShortVersionOf(const QString &fileVersion)
{
    QString v = fileVersion;
    const int last = v.lastIndexOf(QLatin1Char('.'));
    if (last >= 0)
        v.truncate(last);
    const int dot = v.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        v.remove(dot, 1);
    return v;
}

QString GetShortVersion()
{
    return ShortVersionOf(GetFileVersion());
}

