// The lunar calendar: known dates (Spring Festivals, leap months, days next to a midnight new moon),
// solar terms, names, the header line and the month view's texts.
#include "LunarCalendar.h"
#include "SolarTerms.h"

#include <QtTest>

class TstLunar : public QObject {
    Q_OBJECT
private slots:
    void springFestivals_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("date");
        // Month and day of Spring Festival for each year from 2000 to 2030, in order, read back by
        // the index y - 2000.
        const int days[][2] = {
            {2, 5},  {1, 24}, {2, 12}, {2, 1},  {1, 22}, {2, 9},  {1, 29}, {2, 18}, {2, 7},  {1, 26}, {2, 14},
            {2, 3},  {1, 23}, {2, 10}, {1, 31}, {2, 19}, {2, 8},  {1, 28}, {2, 16}, {2, 5},  {1, 25}, {2, 12},
            {2, 1},  {1, 22}, {2, 10}, {1, 29}, {2, 17}, {2, 6},  {1, 26}, {2, 13}, {2, 3},
        };
        for (int y = 2000; y <= 2030; ++y)
            QTest::newRow(qPrintable(QString::number(y))) << y << QDate(y, days[y - 2000][0], days[y - 2000][1]);
        // New moons a few minutes before or after Beijing midnight.
        QTest::newRow("1954") << 1954 << QDate(1954, 2, 3);
        QTest::newRow("1985") << 1985 << QDate(1985, 2, 20);
    }
    void springFestivals()
    {
        QFETCH(int, year);
        QFETCH(QDate, date);
        // The festival date from springFestival must convert to lunar day 1 of the non-leap first
        // month of the same year.
        QCOMPARE(LunarCalendar::springFestival(year), date);
        QCOMPARE(LunarCalendar::fromDate(date), (LunarDate{year, 1, 1, false}));
        // The day before belongs to the twelfth month of the previous lunar year, whose last day
        // is the 29th or the 30th depending on that month's length.
        const LunarDate eve = LunarCalendar::fromDate(date.addDays(-1));
        QCOMPARE(eve.year, year - 1);
        QCOMPARE(eve.month, 12);
        QVERIFY(eve.day == 29 || eve.day == 30);
        QCOMPARE(LunarCalendar::festivalOn(date), QStringLiteral("春节"));
        // 除夕 follows Spring Festival, not a day number, so it falls on the 29th too when the
        // twelfth month is short.
        QCOMPARE(LunarCalendar::festivalOn(date.addDays(-1)), QStringLiteral("除夕"));
    }

    void knownDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<int>("day");
        // 2023-03-22 to 2023-04-19 spans the 29 days of 2023's leap second month. It follows the
        // 30th of the ordinary second month and comes before the 1st of the third.
        QTest::newRow("2023 闰二月 first") << QDate(2023, 3, 22) << 2023 << 2 << true << 1;
        QTest::newRow("2023 闰二月 last") << QDate(2023, 4, 19) << 2023 << 2 << true << 29;
        QTest::newRow("2023 三月 after") << QDate(2023, 4, 20) << 2023 << 3 << false << 1;
        QTest::newRow("2023 二月 before") << QDate(2023, 3, 21) << 2023 << 2 << false << 30;
        QTest::newRow("2020 闰四月 first") << QDate(2020, 5, 23) << 2020 << 4 << true << 1;
        QTest::newRow("2020 五月 after") << QDate(2020, 6, 21) << 2020 << 5 << false << 1;
        QTest::newRow("2025 闰六月 first") << QDate(2025, 7, 25) << 2025 << 6 << true << 1;
        QTest::newRow("2025 七月 after") << QDate(2025, 8, 23) << 2025 << 7 << false << 1;
        QTest::newRow("1987 闰六月") << QDate(1987, 7, 26) << 1987 << 6 << true << 1;
        QTest::newRow("2033 闰冬月") << QDate(2033, 12, 22) << 2033 << 11 << true << 1;
        QTest::newRow("2023-11-14") << QDate(2023, 11, 14) << 2023 << 10 << false << 2;
        QTest::newRow("中秋 2024") << QDate(2024, 9, 17) << 2024 << 8 << false << 15;
        QTest::newRow("端午 2024") << QDate(2024, 6, 10) << 2024 << 5 << false << 5;
        // 2024-01-11 lies before the 2024 Spring Festival, so it still counts as lunar year 2023.
        QTest::newRow("腊月 before new year") << QDate(2024, 1, 11) << 2023 << 12 << false << 1;
        // New moon at 00:02 Beijing time: the month begins that day, not the day before.
        QTest::newRow("2018-11-08 十月初一") << QDate(2018, 11, 8) << 2018 << 10 << false << 1;
        QTest::newRow("2012-08-17 七月初一") << QDate(2012, 8, 17) << 2012 << 7 << false << 1;
    }
    void knownDates()
    {
        QFETCH(QDate, date);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, leap);
        QFETCH(int, day);
        QCOMPARE(LunarCalendar::fromDate(date), (LunarDate{year, month, day, leap}));
        // Each row is checked both ways: Gregorian to lunar, and back with toDate.
        QCOMPARE(LunarCalendar::toDate(year, month, day, leap), date);
    }

    void leapMonths()
    {
        // Pairs of year and leap month; 0 stands for a year without a leap month.
        const std::pair<int, int> years[] = {{2001, 4}, {2004, 2}, {2006, 7}, {2009, 5}, {2012, 4}, {2014, 9}, {2017, 6},
                                             {2020, 4}, {2023, 2}, {2025, 6}, {2028, 5}, {2024, 0}, {2026, 0}};
        for (const auto &[year, month] : years)
            QVERIFY2(LunarCalendar::leapMonth(year) == month, qPrintable(QString::number(year)));
        // No such days: a leap month in a year without one, the 30th of a short month.
        QVERIFY(!LunarCalendar::toDate(2024, 3, 1, true).isValid());
        // 2023's leap second month ends on its 29th (2023-04-19 above), so there is no 30th.
        QVERIFY(!LunarCalendar::toDate(2023, 2, 30, true).isValid());
    }

    void wholeRangeIsConsistent()
    {
        // Every day of the years the window offers: one day after another, months of 29 or 30 days,
        // twelve or thirteen months a year, and the way back gives the same day.
        LunarDate prev = LunarCalendar::fromDate(QDate(LunarCalendar::FirstYear, 1, 1));
        QVERIFY(prev.isValid());
        int monthsInYear = 0;
        for (QDate d(LunarCalendar::FirstYear, 1, 2); d <= QDate(LunarCalendar::LastYear, 12, 31); d = d.addDays(1)) {
            const LunarDate l = LunarCalendar::fromDate(d);
            if (l.day == 1) {
                // A month can only begin after a day 29 or 30.
                QVERIFY2(prev.day == 29 || prev.day == 30, qPrintable(d.toString()));
                ++monthsInYear;
                // A non-leap first month starts the next lunar year. The months counted since the
                // last one must be 12, or 13 in a year with a leap month.
                if (l.month == 1 && !l.leap) {
                    QVERIFY2(l.year == prev.year + 1, qPrintable(d.toString()));
                    QVERIFY2(monthsInYear == 12 || monthsInYear == 13 || d.year() == LunarCalendar::FirstYear,
                             qPrintable(d.toString()));
                    monthsInYear = 0;
                } else {
                    // Otherwise the month follows the previous one in the same lunar year
                    // (prev.month % 12 + 1, e.g. 11 gives 12), or it repeats it as the leap month.
                    QVERIFY2(l.year == prev.year && (l.month == prev.month % 12 + 1 || (l.leap && l.month == prev.month)),
                             qPrintable(d.toString()));
                }
            } else {
                // Within a month the day rises by one, and month and leap flag stay as they were.
                QVERIFY2(l.day == prev.day + 1 && l.month == prev.month && l.leap == prev.leap, qPrintable(d.toString()));
            }
            // The round trip is checked on days 1 and 29, which every month has.
            if (l.day == 1 || l.day == 29)
                QVERIFY2(LunarCalendar::toDate(l.year, l.month, l.day, l.leap) == d, qPrintable(d.toString()));
            prev = l;
        }
    }

    void solarTerms_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("index");
        QTest::addColumn<QDateTime>("moment"); // as published, Beijing time
        // A fixed offset of 8 * 3600 seconds, i.e. UTC+8 with no daylight saving.
        const QTimeZone beijing(8 * 3600);
        // The index follows the order SolarTerms::name uses: in these rows 2 is 立春, 5 春分, 11 夏至
        // and 23 冬至.
        QTest::newRow("2024 春分") << 2024 << 5 << QDateTime(QDate(2024, 3, 20), QTime(11, 6, 21), beijing);
        QTest::newRow("2024 立春") << 2024 << 2 << QDateTime(QDate(2024, 2, 4), QTime(16, 26, 53), beijing);
        QTest::newRow("2023 冬至") << 2023 << 23 << QDateTime(QDate(2023, 12, 22), QTime(11, 27, 9), beijing);
        QTest::newRow("2020 夏至") << 2020 << 11 << QDateTime(QDate(2020, 6, 21), QTime(5, 43, 33), beijing);
        // A minute before midnight: the day must still be the 21st.
        QTest::newRow("2021 冬至") << 2021 << 23 << QDateTime(QDate(2021, 12, 21), QTime(23, 59, 9), beijing);
    }
    void solarTerms()
    {
        QFETCH(int, year);
        QFETCH(int, index);
        QFETCH(QDateTime, moment);
        const QDateTime got = SolarTerms::moment(year, index);
        // The computed moment may be off from the published one by at most 45 seconds. On failure
        // the computed value is printed.
        QVERIFY2(qAbs(got.secsTo(moment)) <= 45, qPrintable(got.toString(Qt::ISODate)));
        QCOMPARE(SolarTerms::date(year, index), moment.date());
        // termOn names the term only on its own day; the next day gets an empty string.
        QCOMPARE(SolarTerms::termOn(moment.date()), SolarTerms::name(index));
        QCOMPARE(SolarTerms::termOn(moment.date().addDays(1)), QString());
    }

    void names()
    {
        // 1864 and 1984 lie 120 years apart, two whole 60-year cycles, so both are 甲子.
        QCOMPARE(LunarCalendar::cycleYearName(1984), QStringLiteral("甲子"));
        QCOMPARE(LunarCalendar::cycleYearName(2023), QStringLiteral("癸卯"));
        QCOMPARE(LunarCalendar::cycleYearName(2024), QStringLiteral("甲辰"));
        QCOMPARE(LunarCalendar::cycleYearName(1864), QStringLiteral("甲子"));
        const QStringList months{QStringLiteral("正月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
                                 QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
                                 QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("冬月"), QStringLiteral("腊月")};
        // Months 11 and 12 have their own names, 冬月 and 腊月. A leap month only gets 闰 put in front.
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(LunarCalendar::monthName(m, false), months[m - 1]);
            QCOMPARE(LunarCalendar::monthName(m, true), QStringLiteral("闰") + months[m - 1]);
        }
        // Prefixes by range: 初 for days 1 to 10, 十 for 11 to 19, 二十 for exactly 20, 廿 for 21 to
        // 29, and 三十 for 30.
        const std::pair<int, const char *> days[] = {{1, "初一"}, {10, "初十"}, {11, "十一"}, {19, "十九"},
                                                     {20, "二十"}, {21, "廿一"}, {29, "廿九"}, {30, "三十"}};
        for (const auto &[d, name] : days)
            QCOMPARE(LunarCalendar::dayName(d), QString::fromUtf8(name));
    }

    void headerAndCells()
    {
        // The cycle year in the header follows the lunar year. 2024-02-09 is still 癸卯, on its
        // 腊月三十, and 甲辰 begins only on 2024-02-10.
        QCOMPARE(LunarCalendar::headerText(QDate(2023, 3, 22)), QStringLiteral("2023年3月22日 癸卯年闰二月初一"));
        QCOMPARE(LunarCalendar::headerText(QDate(2024, 2, 9)), QStringLiteral("2024年2月9日 癸卯年腊月三十"));
        QCOMPARE(LunarCalendar::headerText(QDate(2024, 2, 10)), QStringLiteral("2024年2月10日 甲辰年正月初一"));
        // Festival before solar term before lunar month name before lunar day.
        const std::pair<QDate, const char *> cells[] = {
            {QDate(2024, 2, 10), "春节"},   {QDate(2024, 2, 9), "除夕"},  {QDate(2024, 2, 24), "元宵节"},
            {QDate(2024, 1, 18), "腊八节"}, {QDate(2024, 10, 1), "国庆节"}, {QDate(2024, 4, 4), "清明"},
            {QDate(2023, 3, 22), "闰二月"}, {QDate(2023, 5, 19), "四月"},  {QDate(2023, 4, 21), "初二"},
            {QDate(2023, 6, 22), "端午节"}, {QDate(2023, 7, 23), "大暑"},
        };
        for (const auto &[date, text] : cells)
            QVERIFY2(LunarCalendar::cellText(date) == QString::fromUtf8(text), qPrintable(date.toString(Qt::ISODate)));
        // A leap month holds no festivals: the fifth of 闰二月 is no festival day.
        QCOMPARE(LunarCalendar::festivalOn(QDate(2023, 3, 26)), QString());
    }
};

QTEST_MAIN(TstLunar)
#include "tst_lunar.moc"
