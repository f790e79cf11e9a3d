/*
 * Holds who is writing in file-wide state: a user name set at login, a default source name, and a
 * stack of names that Scope objects push when built and pop when destroyed, so that source() reads
 * the innermost one.
 */
#include "OperationContext.h"

#include "Workstation.h"

#include <QDir>
#include <QHostInfo>
#include <QStringList>

namespace {
QString g_user;
QString g_defaultSource;
QStringList g_scopes;
} // namespace

namespace OperationContext {

QString user()
{
    if (!g_user.isEmpty())
        return g_user;
    for (const char *var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString os = qEnvironmentVariable(var);
        if (!os.isEmpty())
            return os;
    }
    return QDir::home().dirName();
}

void setUser(const QString &name)
{
    g_user = name;
}

QString workstation()
{
    // Computed on the first call and kept for the process; when no address is found only the host
    // name is shown.
    static const QString text = [] {
        QString address;
        GetLocalIPAddress(address);
        const QString host = QHostInfo::localHostName();
        return address.isEmpty() ? host : QStringLiteral("%1 (%2)").arg(host, address);
    }();
    return text;
}

QString source()
{
    return g_scopes.isEmpty() ? g_defaultSource : g_scopes.last();
}

void setDefaultSource(const QString &name)
{
    g_defaultSource = name;
}

Scope::Scope(const QString &name)
{
    g_scopes.append(name);
}

Scope::~Scope()
{
    if (!g_scopes.isEmpty())
        g_scopes.removeLast();
}

} // namespace OperationContext
