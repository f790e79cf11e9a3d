/*
 * Maps the list windows' period presets to concrete date ranges for a given day, reads the stored
 * preset index, and fills in the period of a free search. Caption 0 belongs to preset 1, so a menu
 * position is the preset number minus one.
 */
#include "ListPeriod.h"

namespace ListPeriod {

const QStringList &captions()
{
    static const QStringList c = {QStringLiteral("显示所有记录"), QStringLiteral("显示近一周记录"),
                                  QStringLiteral("显示近一月记录"), QStringLiteral("显示近一年记录"),
                                  QStringLiteral("显示本周记录"), QStringLiteral("显示本月记录"),
                                  QStringLiteral("显示本年记录")};
    return c;
}

std::optional<Period> preset(int index, const QDate &today)
{
    const QDate yearEnd(today.year(), 12, 31);
    const QDate tomorrow = today.addDays(1);
    switch (index) {
    case 1:
        // The longest preset runs from ten years back (3650 days) to the end of the current year.
        return Period{today.addDays(-3650), yearEnd};
    case 2:
        return Period{today.addDays(-6), tomorrow};
    case 3:
        return Period{today.addMonths(-1), tomorrow};
    case 4:
        return Period{today.addMonths(-12), tomorrow};
    case 5: {
        // The week starts on Monday; a Sunday is the last day of its week (not the eve of the next).
        const int daysSinceMonday = today.dayOfWeek() - 1; // Qt: Monday 1 .. Sunday 7
        // Example: on a Wednesday (dayOfWeek 3) the period starts two days back, on Monday; on a
        // Sunday (7) it starts six days back.
        return Period{today.addDays(-daysSinceMonday), tomorrow};
    }
    case 6:
        // daysInMonth gives the last day, so a 30-day month ends on the 30th.
        return Period{QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth())};
    case 7:
        return Period{QDate(today.year(), 1, 1), yearEnd};
    default:
        return std::nullopt;
    }
}

int parseIndex(const QString &stored)
{
    bool ok = false;
    const int n = stored.trimmed().toInt(&ok);
    // Example: " 6 " gives 6; "abc" gives 0, which preset() turns down.
    return ok ? n : 0;
}

Period search(const QDate &begin, const QDate &end, const QDate &today)
{
    return Period{begin.isValid() ? begin : QDate(2000, 1, 1), end.isValid() ? end : QDate(today.year(), 12, 31)};
}

} // namespace ListPeriod
