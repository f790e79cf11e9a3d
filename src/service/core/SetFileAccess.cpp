#include "SetFileAccess.h"

#include "Database.h"
#include "ServiceConfig.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Adds bits to the mode of an existing path; true when the path already has them or now has them.
bool addMode(const QString &path, mode_t bits)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    const mode_t now = st.st_mode & 07777;
    if ((now & bits) == bits)
        return true;
    return ::chmod(native.constData(), now | bits) == 0;
}

} // namespace

namespace SetFileAccess {

bool shareWithGroup(const QString &databaseFile, QString *error)
{
    const QFileInfo info(databaseFile);
    const QString folder = info.absolutePath();
    // A folder of somebody else (a shared temporary folder, a home) is left as it is.
    if (QFileInfo(folder).ownerId() == ::geteuid()
        && !addMode(folder, S_IRGRP | S_IWGRP | S_IXGRP | S_ISGID))
        return failWith(error, QStringLiteral("无法让组“%1”写入帐套文件夹：%2")
                                   .arg(QFileInfo(folder).group(), folder));
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = info.absoluteFilePath() + QLatin1String(suffix);
        if (!QFileInfo::exists(file))
            continue;
        if (!addMode(file, S_IRGRP | S_IWGRP))
            return failWith(error, QStringLiteral("无法让组“%1”读写帐套文件：%2").arg(QFileInfo(file).group(), file));
    }
    return true;
}

QStringList shareConfiguredSets(const QString &configPath)
{
    QStringList problems;
    ServiceConfig cfg;
    if (!ServiceConfig::load(configPath, cfg))
        return problems; // the start reports an unreadable configuration itself
    for (const ServiceConfig::AccountSet &set : std::as_const(cfg.accountSets)) {
        const auto kv = Database::parseConnectionString(cfg.resolvedConnection(set));
        if (kv.value(QStringLiteral("driver")).compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) != 0)
            continue;
        const QString file = kv.value(QStringLiteral("database"));
        QString why;
        if (!file.isEmpty() && QFileInfo::exists(file) && !shareWithGroup(file, &why))
            problems << QStringLiteral("帐套“%1”：%2").arg(set.name, why);
    }
    return problems;
}

} // namespace SetFileAccess
