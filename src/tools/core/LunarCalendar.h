#pragma once
// The Chinese lunar calendar of the perpetual calendar: lunar year, month, day and leap flag of a
// date, the names of cycle years, lunar months and days, the main festivals, and the text shown
// under a day of the month view.
//
// The calendar follows the official rules (GB/T 33661): a month begins on the day of the new moon
// in China's time; the month holding the winter solstice is the eleventh; in a year of thirteen
// months from one eleventh month to the next, the first month without a major solar term is the
// leap month and repeats the number of the month before it. New moons come from Meeus' series (a
// few seconds), the solar terms from SolarTerms. ICU's Chinese calendar is not used: its new moons
// are minutes off and put, for example, the Spring Festival of 2027 and of 2030 on the wrong day.

#include <QDate>
#include <QString>

struct LunarDate {
    int year = 0;      // the Gregorian year in which this lunar year begins (its Spring Festival)
    int month = 0;     // 1..12
    int day = 0;       // 1..30
    bool leap = false; // a leap month ("闰")
    bool isValid() const { return month > 0; }
    bool operator==(const LunarDate &o) const = default;
};

namespace LunarCalendar {

// The years the calendar window offers; conversions work beyond them as well.
inline constexpr int FirstYear = 1901;
inline constexpr int LastYear = 2100;

LunarDate fromDate(const QDate &date);
// The Gregorian date of a lunar date; invalid when there is no such day (a month without leap, day 30
// of a short month).
QDate toDate(int year, int month, int day, bool leap = false);
QDate springFestival(int year);
// The leap month of a lunar year (1..12), or 0 when the year has none.
int leapMonth(int year);

// "癸卯": the name of a lunar year in the sixty-year cycle (甲子 = 1864).
QString cycleYearName(int lunarYear);
// "正月", "二月", ..., "十月", "冬月", "腊月"; a leap month is prefixed with "闰".
QString monthName(int month, bool leap);
// "初一" .. "初十", "十一" .. "二十", "廿一" .. "廿九", "三十".
QString dayName(int day);

// The header line of the calendar window: "2023年3月22日 癸卯年闰二月初一".
QString headerText(const QDate &date);

// The festival of that day ("春节", "中秋节", "国庆节", ...), or an empty text.
QString festivalOn(const QDate &date);
// The text under a day of the month view: its festival, else its solar term, else the lunar month
// name on the first day of a lunar month, else the lunar day name.
QString cellText(const QDate &date);

} // namespace LunarCalendar
