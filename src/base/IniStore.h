#pragma once
// The workstation's settings: "RaDoda.ini" (Windows ini syntax, GBK-encoded, in AppDir) and the
// per-user store under ZIVIVA/ZEDUZEDODI.

#include <QString>

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue = QString());
void WriteIni(const QString &section, const QString &key, const QString &value); // errors are swallowed
QString ReadServerIP(); // ReadIni("System", "ServerIP", "")

QString ReadRegistryValue(const QString &name);
bool WriteRegistryValue(const QString &name, const QString &value);
