// The period presets of the receivables and payables lists and the stored preset index.
#include "ListPeriod.h"

#include <QtTest>

class TestPeriods : public QObject {
    Q_OBJECT
private slots:
    void presets_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        // Each row maps a preset index and a today to the expected begin and end; the Wednesday
        // lets the week rows show the Monday start (13 March gives 11 March).
        const QDate wed(2024, 3, 13); // a Wednesday in a leap year
        // The "all" preset reaches 3650 days before today and ends on 31 December of today's year.
        QTest::newRow("all") << 1 << wed << wed.addDays(-3650) << QDate(2024, 12, 31);
        // Week back begins six days before today (13 March gives 7 March) and ends the day after
        // today.
        QTest::newRow("week back") << 2 << wed << QDate(2024, 3, 7) << QDate(2024, 3, 14);
        QTest::newRow("month back") << 3 << wed << QDate(2024, 2, 13) << QDate(2024, 3, 14);
        // One month back from 31 March lands on 29 February, the last day of the shorter month.
        QTest::newRow("month back, short month") << 3 << QDate(2024, 3, 31) << QDate(2024, 2, 29) << QDate(2024, 4, 1);
        // One year back from a leap day lands on 28 February of the year before.
        QTest::newRow("year back, leap day") << 4 << QDate(2024, 2, 29) << QDate(2023, 2, 28) << QDate(2024, 3, 1);
        QTest::newRow("this week, Wednesday") << 5 << wed << QDate(2024, 3, 11) << QDate(2024, 3, 14);
        QTest::newRow("this week, Monday") << 5 << QDate(2024, 3, 11) << QDate(2024, 3, 11) << QDate(2024, 3, 12);
        QTest::newRow("this week, Saturday") << 5 << QDate(2024, 3, 16) << QDate(2024, 3, 11) << QDate(2024, 3, 17);
        // Sunday closes the week that began on Monday; it never starts an empty period tomorrow.
        QTest::newRow("this week, Sunday") << 5 << QDate(2024, 3, 17) << QDate(2024, 3, 11) << QDate(2024, 3, 18);
        // This month ends on the month's last day, not the day after today.
        QTest::newRow("this month, February") << 6 << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("this month, December") << 6 << QDate(2023, 12, 31) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        QTest::newRow("this year") << 7 << wed << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    }
    void presets()
    {
        QFETCH(int, index);
        QFETCH(QDate, today);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        // preset returns an optional period; QVERIFY fails the row if the index gave none.
        const auto p = ListPeriod::preset(index, today);
        QVERIFY(p);
        QCOMPARE(p->begin, begin);
        QCOMPARE(p->end, end);
        // Whatever the preset, the period must contain today.
        QVERIFY(p->begin <= today && today <= p->end);
    }

    void storedIndex_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("applies");
        QTest::newRow("default") << QStringLiteral("6") << true;
        QTest::newRow("first") << QStringLiteral("1") << true;
        QTest::newRow("last") << QStringLiteral("7") << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("eight") << QStringLiteral("8") << false;
        QTest::newRow("negative") << QStringLiteral("-1") << false;
        QTest::newRow("text") << QStringLiteral("本月") << false;
        QTest::newRow("number and text") << QStringLiteral("6x") << false;
        QTest::newRow("empty") << QString() << false;
    }
    // An index outside 1..7 or text that is no number applies no preset (the list stays closed).
    void storedIndex()
    {
        QFETCH(QString, stored);
        QFETCH(bool, applies);
        // Only whether a preset exists is checked, so any fixed today will do.
        QCOMPARE(ListPeriod::preset(ListPeriod::parseIndex(stored), QDate(2024, 5, 5)).has_value(), applies);
    }

    void search()
    {
        const QDate today(2024, 5, 5);
        // With both dates empty, search spans 1 January 2000 through 31 December of today's year.
        QCOMPARE(ListPeriod::search(QDate(), QDate(), today), (Period{QDate(2000, 1, 1), QDate(2024, 12, 31)}));
        // Given dates pass through unchanged.
        QCOMPARE(ListPeriod::search(QDate(2024, 2, 1), QDate(2024, 2, 3), today), (Period{QDate(2024, 2, 1), QDate(2024, 2, 3)}));
    }
};

QTEST_GUILESS_MAIN(TestPeriods)
#include "tst_periods.moc"
