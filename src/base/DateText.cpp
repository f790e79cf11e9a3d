#include "DateText.h"

#include <QLocale>

void SetupDateFormats()
{
    // Chinese month and day names in the calendars and date inputs; the program writes its dates
    // with the formats above, never with the locale's.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QString DateToText(const QDate &d)
{
    return d.toString(ShortDateFormat);
}

QString DateTimeToText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return DateToText(dt.date());
    return DateToText(dt.date()) + QLatin1Char(' ') + dt.time().toString(TimeFormat);
}

bool IsEmptyDateText(const QString &text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("-  -") || t == QLatin1String("/  /");
}

QDate TextToDate(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    QDate d = QDate::fromString(t, ShortDateFormat);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (ok)
        *ok = d.isValid();
    return d;
}

