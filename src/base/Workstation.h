#pragma once
// This workstation on the network.

#include <QString>

// The first IPv4 address of this machine; false when it has none.
bool GetLocalIPAddress(QString &address);
