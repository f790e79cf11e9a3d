#pragma once
// Where the program lives and which version it is.

#include <QString>

// AppDir: the executable's folder when writable, else the per-user data folder
// (~/.local/share/RaDoda). An installed program (bin/ beside share/radoda/) always uses the per-user
// folder, also when run by someone who may write to bin/. RADODA_HOME overrides both. Each ends with "/".
QString AppDir();
// The same decision for a given executable folder (empty: the per-user folder applies).
QString ProgramFolderFor(const QString &exeDir);
// The folder of the program's own read-only files (help/, icons/): the executable's folder in a
// build, <prefix>/share/radoda/ when installed. Ends with "/".
QString DataDir();
QString DataDirFor(const QString &exeDir);
QString IniPath();  // AppDir + "RaDoda.ini"
QString CfgDir();   // AppDir + "Cfg/", created when missing

QString GetFileVersion();   // "1.0.2.0", the program's own version
QString GetShortVersion();  // "1.02": drop the last part, then remove the last remaining dot
QString ShortVersionOf(const QString &fileVersion);
