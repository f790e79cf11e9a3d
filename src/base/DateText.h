#pragma once
// The program's date and date-time text forms: "yyyy-MM-dd" short dates, "yyyy'年'M'月'd'日'" long
// dates, "HH:mm:ss" times, "yyyy-MM-dd HH:mm:ss" date-times; "yyyy/MM/dd" is read as well. Every
// window, store and file takes the format from here.

#include <QDate>
#include <QDateTime>
#include <QString>

// Makes the program's formats the default of the process (QLocale and the date inputs).
void SetupDateFormats();
inline const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
inline const QString TimeFormat = QStringLiteral("HH:mm:ss");
inline const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString SlashDateFormat = QStringLiteral("yyyy/MM/dd"); // read, never written
QString DateToText(const QDate &d);               // "2024-03-05"
QString DateTimeToText(const QDateTime &dt);      // the date, plus " HH:mm:ss" when not midnight
bool IsEmptyDateText(const QString &text);        // "-  -" or "/  /" after trimming
QDate TextToDate(const QString &text, bool *ok = nullptr); // accepts "-" and "/"; invalid date when not a date
