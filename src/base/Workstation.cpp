#include "Workstation.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

bool GetLocalIPAddress(QString &address)
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a.toString();
            return true;
        }
    }
    // The host name may not resolve in a container; fall back to the first interface address.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a.toString();
            return true;
        }
    }
    return false;
}
