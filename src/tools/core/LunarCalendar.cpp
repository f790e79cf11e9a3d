/*
 * Converts between Gregorian dates and the Chinese lunar calendar, and names its years, months,
 * days and festivals. The unit of work is a sui. computeSui finds the new-moon days from the
 * eleventh month of one year to the eleventh month of the next, marks a leap month and numbers the
 * months. suiOf caches each sui behind a mutex. fromDate and toDate both search these lists, and
 * every other function rests on those two. Days are Julian Day Numbers throughout, the same
 * numbers QDate::toJulianDay gives.
 */
#include "LunarCalendar.h"

#include "DateText.h"
#include "SolarTerms.h"

#include <QHash>
#include <QMutex>

#include <QVector>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double SynodicMonth = 29.530588861;

// The moment of new moon number k (k = 0: 2000-01-06) as a Julian Ephemeris Day: Meeus, chapter 49.
double newMoonJde(int k)
{
    // T is k in Julian centuries (1236.85 lunations each). The polynomial gives the mean new moon,
    // and the periodic terms below correct it, all in days.
    const double T = k / 1236.85;
    double jde = 2451550.09766 + SynodicMonth * k + 0.00015437 * T * T - 0.000000150 * T * T * T
                 + 0.00000000073 * T * T * T * T;
    const double E = 1 - 0.002516 * T - 0.0000074 * T * T;
    const double M = (2.5534 + 29.10535670 * k - 0.0000014 * T * T - 0.00000011 * T * T * T) * Deg;
    const double Mp = (201.5643 + 385.81693528 * k + 0.0107582 * T * T + 0.00001238 * T * T * T
                       - 0.000000058 * T * T * T * T) * Deg;
    const double F = (160.7108 + 390.67050284 * k - 0.0016118 * T * T - 0.00000227 * T * T * T
                      + 0.000000011 * T * T * T * T) * Deg;
    const double Om = (124.7746 - 1.56375588 * k + 0.0020672 * T * T + 0.00000215 * T * T * T) * Deg;
    jde += -0.40720 * std::sin(Mp) + 0.17241 * E * std::sin(M) + 0.01608 * std::sin(2 * Mp)
           + 0.01039 * std::sin(2 * F) + 0.00739 * E * std::sin(Mp - M) - 0.00514 * E * std::sin(Mp + M)
           + 0.00208 * E * E * std::sin(2 * M) - 0.00111 * std::sin(Mp - 2 * F) - 0.00057 * std::sin(Mp + 2 * F)
           + 0.00056 * E * std::sin(2 * Mp + M) - 0.00042 * std::sin(3 * Mp) + 0.00042 * E * std::sin(M + 2 * F)
           + 0.00038 * E * std::sin(M - 2 * F) - 0.00024 * E * std::sin(2 * Mp - M) - 0.00017 * std::sin(Om)
           - 0.00007 * std::sin(Mp + 2 * M) + 0.00004 * std::sin(2 * Mp - 2 * F) + 0.00004 * std::sin(3 * M)
           + 0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(2 * Mp + 2 * F)
           - 0.00003 * std::sin(Mp + M + 2 * F) + 0.00003 * std::sin(Mp - M + 2 * F)
           - 0.00002 * std::sin(Mp - M - 2 * F) - 0.00002 * std::sin(3 * Mp + M) + 0.00002 * std::sin(4 * Mp);
    const double A[14][3] = {
        {299.77, 0.107408, 0.000325}, {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
        {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110},  {141.74, 53.303771, 0.000062},
        {207.14, 2.453732, 0.000060},  {154.84, 7.306860, 0.000056},  {34.52, 27.261239, 0.000047},
        {207.19, 0.121824, 0.000042},  {291.34, 1.844379, 0.000040},  {161.72, 24.198154, 0.000037},
        {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023},
    };
    // Each row of A gives an argument in degrees from its first two columns and an amplitude in
    // days from its third. Only the first row carries the T² term.
    for (int i = 0; i < 14; ++i) {
        double arg = A[i][0] + A[i][1] * k;
        if (i == 0)
            arg -= 0.009173 * T * T;
        jde += A[i][2] * std::sin(arg * Deg);
    }
    return jde;
}

// The Julian Day Number of the day (China's time) on which new moon k falls.
qint64 newMoonDay(int k)
{
    const double jde = newMoonJde(k);
    // A decimal year, used only to pick deltaT and the year of China's offset.
    const double year = 2000 + (jde - 2451545.0) / 365.2425;
    const double ut = jde - SolarTerms::deltaT(year) / 86400.0;
    // Terrestrial time becomes universal time, and China's offset is added. The +0.5 is needed
    // because a Julian Date starts at noon: with it, floor gives the number of the civil day. A
    // new moon at 23:50 China time stays on its day, while one at 00:10 moves to the next.
    return qint64(std::floor(ut + 0.5 + SolarTerms::chinaOffsetSeconds(int(std::floor(year))) / 86400.0));
}

// The months from the eleventh month holding the winter solstice of year a (Gregorian December) up
// to the eleventh month of the next one.
struct Sui {
    QVector<qint64> starts; // first day of each month, and the first day of the next eleventh month last
    QVector<int> numbers;   // 11, 12, 1, ...
    QVector<bool> leaps;
    int firstMonth = -1;    // index of 正月
};

Sui computeSui(int a)
{
    const qint64 ws1 = SolarTerms::date(a, 23).toJulianDay();
    const qint64 ws2 = SolarTerms::date(a + 1, 23).toJulianDay();
    // k starts as an estimate from the solstice day. The two loops then move it until new moon k
    // falls on or before ws1 and new moon k+1 falls after it. Month k therefore holds the solstice
    // and is the eleventh month.
    int k = int(std::floor((double(ws1) - 2451550.1) / SynodicMonth));
    while (newMoonDay(k + 1) <= ws1)
        ++k;
    while (newMoonDay(k) > ws1)
        --k;
    Sui s;
    // Collects start days up to the last one not after ws2. That last entry opens the next
    // eleventh month, so starts has one entry more than there are months: 13 entries for 12
    // months, 14 for 13.
    for (int j = k;; ++j) {
        const qint64 d = newMoonDay(j);
        if (d > ws2)
            break;
        s.starts << d;
    }
    // The months, then the first day of the next eleventh month.
    const int months = int(s.starts.size()) - 1;
    int leapIndex = -1;
    // Only a 13-month sui has a leap month. It is the first month from index 1 whose span
    // [starts[i], starts[i+1]) holds no odd-indexed term. Index 0 holds the solstice (term 23,
    // itself odd), so it is not tested.
    if (months == 13) {
        QVector<qint64> majors; // the major solar terms (odd indexes) of both years
        for (int y : {a, a + 1})
            for (int i = 1; i < 24; i += 2)
                majors << SolarTerms::date(y, i).toJulianDay();
        for (int i = 1; i < 13 && leapIndex < 0; ++i) {
            bool hasMajor = false;
            for (qint64 t : majors)
                if (t >= s.starts[i] && t < s.starts[i + 1])
                    hasMajor = true;
            if (!hasMajor)
                leapIndex = i;
        }
    }
    // The numbering starts at 11, and a leap month repeats the number before it. Example: with the
    // leap month at index 4, the numbers are 11, 12, 1, 2, 2, 3, …, 10.
    int number = 11;
    for (int i = 0; i < months; ++i) {
        const bool leap = i == leapIndex;
        if (i > 0 && !leap)
            number = number % 12 + 1;
        s.numbers << number;
        s.leaps << leap;
        // The first non-leap month numbered 1 starts the new lunar year. A leap twelfth month
        // before it pushes this index to 3.
        if (number == 1 && !leap && s.firstMonth < 0)
            s.firstMonth = i;
    }
    return s;
}

Sui suiOf(int a)
{
    // Each sui is computed once per process. The lock makes concurrent callers share one cache,
    // and callers get copies.
    static QMutex mutex;
    static QHash<int, Sui> cache;
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(a); it != cache.constEnd())
        return *it;
    Sui s = computeSui(a);
    cache.insert(a, s);
    return s;
}

const char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t Digits[] = u"一二三四五六七八九十";

struct Festival {
    int month, day;
    const char *name;
};
const Festival SolarFestivals[] = {
    {1, 1, "元旦"},   {2, 14, "情人节"}, {3, 8, "妇女节"}, {3, 12, "植树节"}, {5, 1, "劳动节"},
    {5, 4, "青年节"}, {6, 1, "儿童节"},  {7, 1, "建党节"}, {8, 1, "建军节"},  {9, 10, "教师节"},
    {10, 1, "国庆节"}, {12, 25, "圣诞节"},
};
const Festival LunarFestivals[] = {
    {1, 1, "春节"},   {1, 15, "元宵节"}, {2, 2, "龙抬头"}, {5, 5, "端午节"},  {7, 7, "七夕"},
    {7, 15, "中元节"}, {8, 15, "中秋节"}, {9, 9, "重阳节"}, {12, 8, "腊八节"}, {12, 23, "小年"},
};

} // namespace

LunarDate LunarCalendar::fromDate(const QDate &date)
{
    LunarDate out;
    // Outside these years the returned LunarDate stays invalid (month 0).
    if (!date.isValid() || date.year() < 2 || date.year() > 9998)
        return out;
    const qint64 jd = date.toJulianDay();
    int a = date.year();
    Sui s = suiOf(a);
    // A date before the eleventh month of sui a, such as a January day before the Spring Festival,
    // belongs to sui a−1.
    if (jd < s.starts.first()) {
        --a;
        s = suiOf(a);
    }
    for (int i = 0; i + 1 < s.starts.size(); ++i) {
        if (jd >= s.starts[i] && jd < s.starts[i + 1]) {
            // Months from 正月 onward belong to lunar year a+1, and the eleventh and twelfth months
            // belong to a. This matches toDate's rule.
            out.year = (s.firstMonth >= 0 && i >= s.firstMonth) ? a + 1 : a;
            out.month = s.numbers[i];
            out.leap = s.leaps[i];
            // Day 1 is the new-moon day itself.
            out.day = int(jd - s.starts[i]) + 1;
            break;
        }
    }
    return out;
}

QDate LunarCalendar::toDate(int year, int month, int day, bool leap)
{
    // Day 30 passes this check, and the month's real length is checked below.
    if (month < 1 || month > 12 || day < 1 || day > 30 || year < 3 || year > 9997)
        return QDate();
    // Lunar year Y spans two sui. Its 正月 through about its tenth month lie in sui Y−1, and its
    // eleventh and twelfth months lie in sui Y.
    for (int a : {year - 1, year}) {
        const Sui s = suiOf(a);
        for (int i = 0; i + 1 < s.starts.size(); ++i) {
            const int y = (s.firstMonth >= 0 && i >= s.firstMonth) ? a + 1 : a;
            if (y == year && s.numbers[i] == month && s.leaps[i] == leap) {
                // A day past the month's end is invalid. Day 30 of a 29-day month gives an empty
                // QDate.
                if (s.starts[i] + day - 1 >= s.starts[i + 1])
                    return QDate();
                return QDate::fromJulianDay(s.starts[i] + day - 1);
            }
        }
    }
    return QDate();
}

QDate LunarCalendar::springFestival(int year)
{
    return toDate(year, 1, 1, false);
}

int LunarCalendar::leapMonth(int year)
{
    // Asks toDate for day 1 of a leap month of each number. The first month that exists is
    // returned.
    for (int m = 1; m <= 12; ++m)
        if (toDate(year, m, 1, true).isValid())
            return m;
    return 0;
}

QString LunarCalendar::cycleYearName(int lunarYear)
{
    // The double modulo keeps the index non-negative for years before 1864. Example: 2023 gives
    // 159 % 60 = 39, so the stem is 39 % 10 = 9 (癸) and the branch is 39 % 12 = 3 (卯).
    const int i = ((lunarYear - 1864) % 60 + 60) % 60;
    return QString(QChar(Stems[i % 10])) + QChar(Branches[i % 12]);
}

QString LunarCalendar::monthName(int month, bool leap)
{
    if (month < 1 || month > 12)
        return QString();
    QString name;
    if (month == 1)
        name = QStringLiteral("正");
    else if (month == 11)
        name = QStringLiteral("冬");
    else if (month == 12)
        name = QStringLiteral("腊");
    else
        name = QChar(Digits[month - 1]);
    return (leap ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString LunarCalendar::dayName(int day)
{
    if (day < 1 || day > 30)
        return QString();
    // Digits holds 一..十, so days 1..10 map directly. 11..19 index from day−11, for example 15 →
    // 十五. 21..29 index from day−21, for example 23 → 廿三.
    if (day <= 10)
        return QStringLiteral("初") + QChar(Digits[day - 1]);
    if (day < 20)
        return QStringLiteral("十") + QChar(Digits[day - 11]);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + QChar(Digits[day - 21]);
    return QStringLiteral("三十");
}

QString LunarCalendar::headerText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const LunarDate l = fromDate(date);
    QString text = date.toString(LongDateFormat);
    if (l.isValid())
        text += QLatin1Char(' ') + cycleYearName(l.year) + QStringLiteral("年") + monthName(l.month, l.leap)
                + dayName(l.day);
    return text;
}

QString LunarCalendar::festivalOn(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const LunarDate l = fromDate(date);
    // Lunar festivals are checked first, so they win over a solar festival on the same day. Days
    // of a leap month never carry a lunar festival.
    if (l.isValid() && !l.leap) {
        for (const Festival &f : LunarFestivals)
            if (f.month == l.month && f.day == l.day)
                return QString::fromUtf8(f.name);
        // New Year's Eve: the last day of the twelfth month, whether it has 29 or 30 days.
        if (l.month == 12 && fromDate(date.addDays(1)).month == 1)
            return QStringLiteral("除夕");
    }
    // Solar festivals apply to every date, including those outside the lunar range.
    for (const Festival &f : SolarFestivals)
        if (f.month == date.month() && f.day == date.day())
            return QString::fromUtf8(f.name);
    return QString();
}

QString LunarCalendar::cellText(const QDate &date)
{
    // The order here decides which single text a cell shows.
    if (const QString f = festivalOn(date); !f.isEmpty())
        return f;
    if (const QString t = SolarTerms::termOn(date); !t.isEmpty())
        return t;
    const LunarDate l = fromDate(date);
    if (!l.isValid())
        return QString();
    return l.day == 1 ? monthName(l.month, l.leap) : dayName(l.day);
}
