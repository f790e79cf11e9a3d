#pragma once
// Workstation configuration and the small common helpers: date texts, ini and per-user settings,
// password scrambling, version text, splitting, the local address.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// --- date and date-time text forms ---------------------------------------------------------------
// Installs the program's date formats: "yyyy-MM-dd" short dates, "yyyy'年'M'月'd'日'" long dates,
// "HH:mm:ss" times. The constants below are the formats; SetupDateFormats makes them the default of
// the process (QLocale and the date inputs read them from here).
void SetupDateFormats();
inline const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
inline const QString TimeFormat = QStringLiteral("HH:mm:ss");
QString DateToText(const QDate &d);               // "2024-03-05"
QString DateTimeToText(const QDateTime &dt);      // the date, plus " HH:mm:ss" when not midnight
bool IsEmptyDateText(const QString &text);        // "-  -" or "/  /" after trimming
QDate TextToDate(const QString &text, bool *ok = nullptr); // accepts "-" and "/"; invalid date when not a date

// --- program paths ------------------------------------------------------------------------------
// AppDir: the executable's folder when writable, else the per-user data folder
// (~/.local/share/RaDoda). RADODA_HOME overrides both. Each ends with "/".
QString AppDir();
QString IniPath();  // AppDir + "RaDoda.ini"
QString CfgDir();   // AppDir + "Cfg/", created when missing

// --- "RaDoda.ini": Windows ini syntax, GBK-encoded --------------------------------------------------
QString ReadIni(const QString &section, const QString &key, const QString &defaultValue = QString());
void WriteIni(const QString &section, const QString &key, const QString &value); // errors are swallowed
QString ReadServerIP(); // ReadIni("System", "ServerIP", "")

// --- per-user settings store under ZIVIVA/ZEDUZEDODI --------------------------------------------
QString ReadRegistryValue(const QString &name);
bool WriteRegistryValue(const QString &name, const QString &value);

// --- passwords ----------------------------------------------------------------------------------
// Byte i (from 1) XOR (i + 3) over the bytes; applying it twice gives back the input.
QByteArray ScramblePassword(const QByteArray &bytes);
// The stored form of a password: the scrambled GBK bytes as hexadecimal text, so that every byte
// survives any text column. StoredPasswordToPlain reverses it.
QString PlainToStoredPassword(const QString &plain);
QString StoredPasswordToPlain(const QString &stored);

// --- version ------------------------------------------------------------------------------------
QString GetFileVersion();   // "1.0.2.0", the program's own version
QString GetShortVersion();  // "1.02": drop the last part, then remove the last remaining dot
QString ShortVersionOf(const QString &fileVersion);

// --- misc ---------------------------------------------------------------------------------------
QStringList SplitString(const QString &text, const QString &separator);
bool GetLocalIPAddress(QString &address);

// GBK text conversion (the code page of datagrams, ini and passwords).
QByteArray ToGbk(const QString &text);
QString FromGbk(const QByteArray &bytes);
