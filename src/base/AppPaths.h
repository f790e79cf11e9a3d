#pragma once
// Where the program lives and which version it is.

#include <QString>

// AppDir: the executable's folder when writable, else the per-user data folder
// (~/.local/share/RaDoda). RADODA_HOME overrides both. Each ends with "/".
QString AppDir();
QString IniPath();  // AppDir + "RaDoda.ini"
QString CfgDir();   // AppDir + "Cfg/", created when missing

QString GetFileVersion();   // "1.0.2.0", the program's own version
QString GetShortVersion();  // "1.02": drop the last part, then remove the last remaining dot
QString ShortVersionOf(const QString &fileVersion);
