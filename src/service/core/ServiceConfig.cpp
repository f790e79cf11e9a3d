/*
 * Reads and writes the service's JSON configuration and derives from it the paths that clients and
 * backups use. load builds a fresh ServiceConfig and assigns it to out only when everything
 * parsed, so out is untouched on failure. save writes the same keys back and leaves out the unset
 * ones, so a reload gives the same defaults. Relative SQLite files and the backup folder are both
 * resolved against the folder of path.
 */
#include "ServiceConfig.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

bool ServiceConfig::load(const QString &path, ServiceConfig &out, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile f(path);
    if (!f.exists())
        return fail(QStringLiteral("配置文件不存在：") + path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取配置文件：") + f.errorString());
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("配置文件格式错误：") + pe.errorString());
    const QJsonObject o = doc.object();
    ServiceConfig c;
    c.path = path;
    // Missing keys read as an empty string or 0. These are the "not set" values that main replaces
    // with command-line values or defaults.
    c.listen = o.value(QStringLiteral("listen")).toString();
    c.port = o.value(QStringLiteral("port")).toInt();
    c.replyPort = o.value(QStringLiteral("replyPort")).toInt();
    for (const QJsonValue &v : o.value(QStringLiteral("allow")).toArray())
        c.allow << v.toString();
    // Entries without a name are skipped; duplicate names are kept, and find returns the first of
    // them.
    for (const QJsonValue &v : o.value(QStringLiteral("accountSets")).toArray()) {
        const QJsonObject s = v.toObject();
        const QString name = s.value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            c.accountSets.append({name, s.value(QStringLiteral("connection")).toString()});
    }
    // Inside "backup", an absent time or keep leaves the defaults 02:30 and 14. With an empty
    // folder the plan stays unset, though time and keep are still checked.
    if (o.contains(QStringLiteral("backup"))) {
        const QJsonObject b = o.value(QStringLiteral("backup")).toObject();
        c.backup.folder = b.value(QStringLiteral("folder")).toString();
        if (b.contains(QStringLiteral("time"))) {
            c.backup.time = QTime::fromString(b.value(QStringLiteral("time")).toString(), QStringLiteral("HH:mm"));
            if (!c.backup.time.isValid())
                return fail(QStringLiteral("配置文件中的备份时间无效（应为 HH:mm）：") + b.value(QStringLiteral("time")).toString());
        }
        c.backup.keep = b.value(QStringLiteral("keep")).toInt(c.backup.keep);
        if (c.backup.keep < 1)
            return fail(QStringLiteral("配置文件中的备份保留份数至少为 1"));
    }
    out = c;
    return true;
}

bool ServiceConfig::save(QString *error) const
{
    QJsonObject o;
    if (!listen.isEmpty())
        o.insert(QStringLiteral("listen"), listen);
    if (port > 0)
        o.insert(QStringLiteral("port"), port);
    if (replyPort > 0)
        o.insert(QStringLiteral("replyPort"), replyPort);
    o.insert(QStringLiteral("allow"), QJsonArray::fromStringList(allow));
    QJsonArray sets;
    for (const AccountSet &s : accountSets)
        sets.append(QJsonObject{{QStringLiteral("name"), s.name}, {QStringLiteral("connection"), s.connection}});
    o.insert(QStringLiteral("accountSets"), sets);
    if (backup.isSet())
        o.insert(QStringLiteral("backup"), QJsonObject{{QStringLiteral("folder"), backup.folder},
                                                      {QStringLiteral("time"), backup.time.toString(QStringLiteral("HH:mm"))},
                                                      {QStringLiteral("keep"), backup.keep}});
    // The configuration's folder is made first, so a new file can be saved into a folder that does
    // not exist yet; if that fails, the open below fails.
    QDir().mkpath(folder());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入配置文件：") + f.errorString();
        return false;
    }
    // Connection strings hold passwords: the file is readable by its owner only, from the start.
    f.setPermissions(OwnerOnly);
    f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    // Until commit succeeds the old file stays as it was.
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入配置文件：") + f.errorString();
        return false;
    }
    return true;
}

bool ServiceConfig::restrictToOwner(const QString &path)
{
    QFile f(path);
    // Any bit beyond the owner's read and write triggers the change; the User flags describe the
    // current user's access and are allowed. A mode of 0644 becomes 0600, while 0600 is left
    // alone.
    if ((f.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner)) == 0)
        return true;
    return f.setPermissions(OwnerOnly);
}

QString ServiceConfig::folder() const
{
    return QFileInfo(path).absolutePath();
}

// The pointer points into accountSets and is valid only while this object lives and the vector is
// unchanged.
const ServiceConfig::AccountSet *ServiceConfig::find(const QString &name) const
{
    for (const AccountSet &s : accountSets) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

QString ServiceConfig::resolvedConnection(const AccountSet &set) const
{
    // Only the driver and database keys are looked at. For a relative SQLite file the string is
    // rebuilt from these two alone: Database=sets/a.db with the configuration in /etc/radoda gives
    // Driver=QSQLITE;Database=/etc/radoda/sets/a.db.
    const auto kv = Database::parseConnectionString(set.connection);
    if (kv.value(QStringLiteral("driver")).compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) != 0)
        return set.connection;
    const QString file = kv.value(QStringLiteral("database"));
    if (file.isEmpty() || QFileInfo(file).isAbsolute())
        return set.connection;
    return QStringLiteral("Driver=QSQLITE;Database=") + QDir(folder()).absoluteFilePath(file);
}

QString ServiceConfig::backupFolder() const
{
    // An absolute folder is returned as it is; a relative one is taken from the configuration's
    // folder.
    if (!backup.isSet())
        return QString();
    return QDir(folder()).absoluteFilePath(backup.folder);
}
