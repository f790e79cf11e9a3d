#include "OperationContext.h"

#include "Workstation.h"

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
    QString os = qEnvironmentVariable("USER");
    if (os.isEmpty())
        os = qEnvironmentVariable("USERNAME");
    return os;
}

void setUser(const QString &name)
{
    g_user = name;
}

QString workstation()
{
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
